// Reading the date in a date field: MM/DD/YY in the data bytes of one row.
#include <cstdlib>

#include "dates/date_cells.h"
#include "korvane/dates.h"
#include "korvane/screen.h"

using kv::dates::date_field_fits;

namespace {

// A two-cell number: a blank first cell reads as "0", a blank second cell
// ends the number.
int two_cell_number(const char *cells) {
  char text[3] = {cells[0] == ' ' ? '0' : cells[0], cells[1] == ' ' ? '\0' : cells[1], '\0'};
  return std::atoi(text);
}

int fail(int code, int row, int col) {
  cur_row = row;
  cur_col = col;
  errcde = code;
  return code;
}

}  // namespace

extern "C" int gregor_date(int n_row, int n_col) {
  if (!date_field_fits(n_row, n_col)) {
    errcde = KV_DATE_BAD_MONTH;
    return KV_DATE_BAD_MONTH;
  }
  const char *cells = wdbuf + n_row * max_col + n_col;

  const int month = two_cell_number(cells);
  if (month < 1 || month > 12) return fail(KV_DATE_BAD_MONTH, n_row, n_col);

  const int day = two_cell_number(cells + 3);
  if (day < 1 || day > 32) return fail(KV_DATE_BAD_DAY, n_row, n_col + 3);

  if (cells[6] == ' ' || cells[7] == ' ') return fail(KV_DATE_BAD_YEAR, n_row, n_col + 6);
  const char year_text[5] = {'1', '9', cells[6], cells[7], '\0'};
  const int year = std::atoi(year_text);

  month_days(month, year);
  if (day > month_len) return fail(KV_DATE_BAD_DAY, n_row, n_col + 3);

  date_month = month;
  date_day = day;
  date_year = year;
  errcde = 0;
  return day;
}
