// check_entries: every field's data against its field type, stopping at the
// first bad cell. The scan visits the cells in row-major order up to the
// End-of-data marker; each check consumes its whole field, which ends at the
// first NULL cell (label cells and a second run before that NULL cell are
// passed over with it).
#include <os2.h>

#include <array>

#include "forms/grid.h"
#include "forms/paint.h"
#include "korvane/dates.h"
#include "korvane/forms.h"

namespace {

using namespace kv::forms;

// Result of one field check: 0 or an entry code, and the cell the scan goes
// on after (the cell before the field's end).
struct Checked {
  int code;
  int last;
  bool field = true;
};

int field_end(int start) {
  int i = start;
  while (!at_end(i) && type_at(i) != CELL_NULL) ++i;
  return i;
}

Checked fail(int code, int cell) {
  set_cursor(cell);
  return {code, cell};
}

bool in_name(unsigned char t) { return in_name_group(t) || t == ','; }

bool alpha_byte(unsigned char c) { return is_letter(c) || is_blank(c); }
bool name_byte(unsigned char c) {
  return is_letter(c) || is_blank(c) || c == '\'' || c == ',' || c == '-' || c == '.' || c == ':';
}
bool alpnum_byte(unsigned char c) {
  return is_letter(c) || is_digit(c) || is_blank(c) || c == '-' || c == '.' || c == '#' || c == '/' || c == ',';
}
bool ascii_byte(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// The alpha, name, alphanumeric and ASCII checks: every data byte of the
// field's first run must pass `ok`; an all-blank run is an empty field.
template <class InGroup, class Ok>
Checked check_run(int start, InGroup in_group, Ok ok, int code) {
  const int last = field_end(start) - 1;
  const int end = run_end(start, in_group);
  if (all_blank(start, end)) return {0, last};
  for (int i = start; i < end; ++i)
    if (!ok(data_at(i))) return fail(code, i);
  return {0, last};
}

// Digits and blanks; a sign where a blank stands before it and a digit after
// it, except in a Cent cell. A money field also checks its Cent digits.
Checked check_number(int start) {
  const int fend = field_end(start);
  const int end = run_end(start, in_number_group);
  if (all_blank(start, end)) return {0, fend - 1};
  if (type_at(start) == FLD_DOLLAR) {
    int dot = end;
    while (dot < fend && type_at(dot) != '.') ++dot;
    for (int i = dot + 1; i < fend; ++i)
      if (!is_digit(data_at(i)) && !is_blank(data_at(i))) return fail(ENTRY_NUMBER, i);
  }
  for (int i = start; i < end; ++i) {
    const unsigned char d = data_at(i);
    if (is_digit(d) || is_blank(d)) continue;
    const bool sign =
        (d == '+' || d == '-') && type_at(i) != FLD_CENT && is_blank(data_at(i - 1)) && is_digit(data_at(i + 1));
    if (!sign) return fail(ENTRY_NUMBER, i);
  }
  return {0, fend - 1};
}

constexpr int kBadByte = -1;

// A two-cell month or day: digits or blanks; a single digit typed after a
// blank moves into the first cell. Returns the value, or kBadByte.
int two_cell_value(int first) {
  const unsigned char a = data_at(first), b = data_at(first + 1);
  if (!(is_digit(a) || is_blank(a)) || !(is_digit(b) || is_blank(b))) return kBadByte;
  if (is_blank(a)) {
    set_data(first, b);
    set_data(first + 1, ' ');
  }
  const unsigned char hi = data_at(first), lo = data_at(first + 1);
  if (!is_digit(hi)) return 0;
  return is_digit(lo) ? (hi - '0') * 10 + (lo - '0') : hi - '0';
}

// The date check, met at the first Year cell: the six digits are taken at
// fixed distances before the date's end (MM sep DD sep YY).
Checked check_date(int year_cell) {
  const int last = field_end(year_cell) - 1;  // the second Year cell
  const int year1 = last - 1, day1 = last - 4, month1 = last - 7;
  if (month1 < 0) return fail(ENTRY_YEAR, year_cell);
  const int cells[6] = {month1, month1 + 1, day1, day1 + 1, year1, last};
  bool empty = true;
  for (int c : cells) empty = empty && is_blank(data_at(c));
  if (empty) {
    set_cursor(last);
    return {0, last};
  }
  if (!is_digit(data_at(year1)) || !is_digit(data_at(last))) return fail(ENTRY_YEAR, year1);
  const int year = 1900 + (data_at(year1) - '0') * 10 + (data_at(last) - '0');
  const int month = two_cell_value(month1);
  if (month < 1 || month > 12) return fail(ENTRY_MONTH, month1);
  const int day = two_cell_value(day1);
  if (day < 1) return fail(ENTRY_DAY, day1);
  month_days(month, year);
  if (day > month_len) return fail(ENTRY_DAY, day1);
  set_cursor(last);
  return {0, last};
}

Checked check_field(int i) {
  switch (type_at(i)) {
    case 11:
    case 13:
    case 25:
    case 26: return check_run(i, in_alpha_group, alpha_byte, ENTRY_ALPHA);
    case 12:
    case 27: return check_run(i, in_name, name_byte, ENTRY_NAME);
    case 14:
    case 16:
    case 17:
    case 18:
    case 28:
    case 29: return check_number(i);
    case 19:
    case 30: return check_run(i, in_alpnum_group, alpnum_byte, ENTRY_ALPNUM);
    case 20:
    case 31: return check_run(i, in_ascii_group, ascii_byte, ENTRY_ASCII);
    case 24: return check_date(i);
    default: return {0, i, false};
  }
}

// The cells check_field checks; every other cell it passes over.
struct CheckedCodes {
  std::array<bool, 256> checked{};
  CheckedCodes() {
    for (const int t : {11, 12, 13, 14, 16, 17, 18, 19, 20, 24, 25, 26, 27, 28, 29, 30, 31}) checked[t] = true;
  }
};
const CheckedCodes kChecked;

// The first cell from i on that check_field checks, or the marker's cell,
// or kCells: a scan of the bytes alone, since most cells of a form are
// labels and blanks (this runs for every record kvtool load takes).
int next_checked(int i) {
  const auto *t = reinterpret_cast<const unsigned char *>(wbuf);
  const auto *d = reinterpret_cast<const unsigned char *>(wdbuf);
  if (i < 0) return i;
  while (i < kCells && d[i] != END_OF_DATA && !kChecked.checked[t[i]]) ++i;
  return i;
}

}  // namespace

extern "C" int check_entries(HWND hwnd) {
  paint_text(hwnd, 24, 56, "Scanning, please wait...", Ink::status);
  for (int i = next_checked(0); inside(i) && !at_end(i);) {
    const Checked c = check_field(i);
    if (c.code != 0) return errcde = c.code;
    if (c.field) set_cursor(c.last);
    i = next_checked(c.last + 1);
  }
  return errcde = 0;
}
