// Due dates: one month or a number of days after the date read last.
#include <os2.h>

#include "dates/date_cells.h"
#include "korvane/dates.h"
#include "korvane/screen.h"

namespace {

struct Date {
  int month, day, year;
};

int length_of(int month, int year) {
  month_days(month, year);
  return month_len;
}

void next_month(int &month, int &year) {
  if (++month > 12) {
    month = 1;
    ++year;
  }
}

// The date `days` days after `from` (days >= 0), walking month by month.
Date add_days(Date from, int days) {
  int left = days;
  Date d = from;
  int length = length_of(d.month, d.year);
  while (d.day + left > length) {
    left -= length - d.day + 1;  // to the 1st of the next month
    next_month(d.month, d.year);
    d.day = 1;
    length = length_of(d.month, d.year);
  }
  d.day += left;
  return d;
}

// Two cells of a number below 100: a blank stands for a leading zero, or a
// leading zero is written, as the field asks.
void put_two(HWND hwnd, int row, int col, int value, bool zero_pad) {
  char hi = static_cast<char>('0' + value / 10);
  if (value < 10 && !zero_pad) hi = ' ';
  const char lo = static_cast<char>('0' + value % 10);
  dbuf(row, col) = hi;
  dbuf(row, col + 1) = lo;
  init_pair(CLR_BLACK, CLR_WHITE);
  mvaddch(hwnd, row, col, hi);
  mvaddch(hwnd, row, col + 1, lo);
}

}  // namespace

extern "C" int gregor_due(HWND hwnd, int i, int n_row, int n_col) {
  const bool have_date =
      date_month >= 1 && date_month <= 12 && date_day >= 1 && date_day <= length_of(date_month, date_year);
  if (!have_date || !kv::dates::date_field_fits(n_row, n_col) || i < 0) return KV_FAILED;

  const Date from{date_month, date_day, date_year};
  Date due;
  if (i == 0) {
    // One month later is the date as many days later as the next month has.
    int month = from.month, year = from.year;
    next_month(month, year);
    due = add_days(from, length_of(month, year));
  } else {
    due = add_days(from, i);
  }
  month_len = length_of(from.month, from.year);  // as gregor_date left it

  put_two(hwnd, n_row, n_col, due.month, false);
  put_two(hwnd, n_row, n_col + 3, due.day, false);
  put_two(hwnd, n_row, n_col + 6, due.year % 100, true);
  return 0;
}
