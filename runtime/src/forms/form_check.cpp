// form_chk: the layout check the Form-Build command runs before a designed
// form is stored and its files are made. Every field run must end at its
// terminator, money fields need "." and two Cent cells, dates need the
// MM/DD/YY cells, a form holds at most 20 key fields of at most 77 cells
// (the width of an index key), and the referential form number in cells
// (23, 77) and (23, 78) must be 1 to 16.
#include <cstdlib>

#include "forms/grid.h"
#include "forms/paint.h"
#include "korvane/forms.h"

namespace {

using namespace kv::forms;

// Outcome of one check: 0 or a layout code, and the cell left in cur_col.
struct Outcome {
  int code;
  int cell;
};

bool terminates(unsigned char run, unsigned char t) {
  if (t == CELL_NULL) return true;
  if (run == FLD_ALPNAME || run == FLD_ALPNAMEKY) return t == ',';
  if (run == FLD_NUM_L || run == FLD_NUM_R) return t == ',' || t == '.';
  return false;
}

int layout_code_of(unsigned char t) {
  const kv_field_type *row = field_type_of(t);
  return row != nullptr ? row->layout_code : KV_FAILED;
}

// A run of code t from `start`; success leaves the terminating cell.
Outcome check_run(int start) {
  const unsigned char t = type_at(start);
  int p = start;
  for (;;) {
    if (at_end(p)) return {0, p};
    if (type_at(p) != t) return {layout_code_of(t), p};
    ++p;
    if (terminates(t, type_at(p)) || at_end(p)) return {0, p};
  }
}

// The cells a key text takes: the run of the code, a name key also through
// its comma cells.
int key_width(int start) {
  const unsigned char t = type_at(start);
  int p = start;
  while (!at_end(p) && (type_at(p) == t || (t == FLD_ALPNAMEKY && type_at(p) == ','))) ++p;
  return p - start;
}

Outcome check_money(int start) {
  int p = start;
  while (type_at(p) != '.') {
    if (type_at(p) == FLD_CENT && type_at(p - 1) != '.') return {KV_LAYOUT_MONEY_CENT, p - 1};
    if (type_at(p) != FLD_DOLLAR) return {KV_LAYOUT_MONEY_POINT, p};
    ++p;
  }
  if (type_at(p + 1) != FLD_CENT) return {KV_LAYOUT_MONEY_AFTER, p + 1};
  if (type_at(p + 2) != FLD_CENT) return {KV_LAYOUT_MONEY_AFTER, p + 2};
  return {0, p};
}

bool separator(unsigned char t) { return t == '/' || t == '-'; }

Outcome check_date(int start) {
  struct Expect {
    int offset;
    int code;
    bool (*ok)(unsigned char);
  };
  static constexpr Expect kCells[] = {
      {1, KV_LAYOUT_MONTH, [](unsigned char t) { return t == FLD_MONTH; }},
      {2, KV_LAYOUT_SEPARATOR, separator},
      {3, KV_LAYOUT_DAY, [](unsigned char t) { return t == FLD_DAY; }},
      {4, KV_LAYOUT_DAY, [](unsigned char t) { return t == FLD_DAY; }},
      {5, KV_LAYOUT_SEPARATOR, separator},
      {6, KV_LAYOUT_YEAR, [](unsigned char t) { return t == FLD_YEAR; }},
      {7, KV_LAYOUT_YEAR, [](unsigned char t) { return t == FLD_YEAR; }},
  };
  for (const Expect &e : kCells)
    if (!e.ok(type_at(start + e.offset))) return {e.code, start + e.offset};
  return {0, start + 7};
}

bool is_digit_cell(unsigned char t) { return t >= '0' && t <= '9'; }

int referential_check(HWND hwnd) {
  const int at1 = REFERENCE_CELL, at2 = at1 + 1;
  unsigned char d1 = type_at(at1), d2 = type_at(at2);
  cur_row = REFERENCE_ROW;
  cur_col = REFERENCE_COL;
  if ((d1 == ' ' && d2 == ' ') || (!is_digit_cell(d1) && !is_digit_cell(d2))) {
    paint_text(hwnd, REFERENCE_ROW, REFERENCE_COL - 1, ">__", Ink::prompt);
    return KV_LAYOUT_NO_REFERENCE;
  }
  if (d1 == ' ') d1 = '0';
  if (d2 == ' ') {
    d2 = d1;
    d1 = '0';
  }
  set_type(at1, d1);
  set_type(at2, d2);
  const char digits[3] = {static_cast<char>(d1), static_cast<char>(d2), '\0'};
  const int n = std::atoi(digits);
  if (n >= 1 && n <= 16) {
    form_has_fields = 1;
    hom_cur(hwnd);
    return 0;
  }
  cur_row = REFERENCE_ROW;
  cur_col = REFERENCE_COL;
  paint_cell(hwnd, REFERENCE_ROW, REFERENCE_COL, static_cast<char>(d1), Ink::prompt);
  paint_cell(hwnd, REFERENCE_ROW, REFERENCE_COL + 1, static_cast<char>(d2), Ink::prompt);
  paint_cell(hwnd, REFERENCE_ROW, REFERENCE_COL - 1, '>', Ink::prompt);
  form_has_fields = 0;
  wmove(hwnd, REFERENCE_ROW, REFERENCE_COL);
  return KV_LAYOUT_NO_REFERENCE;
}

int fail(int code, int cell) {
  set_cursor(cell);
  return errcde = code;
}

}  // namespace

extern "C" int form_chk(HWND hwnd) {
  int keys = 0;
  for (int i = 0; inside(i);) {
    if (at_end(i)) return errcde = referential_check(hwnd);
    const unsigned char t = type_at(i);
    Outcome done{0, i};
    if (is_key_code(t)) {
      if (keys >= KEY_FIELDS_MAX) return fail(KV_LAYOUT_TOO_MANY_KEYS, i);
      done = check_run(i);
      if (done.code != 0) return fail(done.code, done.cell);
      if (key_width(i) > KEY_CELLS_MAX) return fail(LAYOUT_KEY_TOO_WIDE, i + KEY_CELLS_MAX);
      ++keys;
    } else if (t == FLD_ALPHA_L || t == FLD_ALPHA_R || t == FLD_ALPNAME || t == FLD_NUM_L || t == FLD_NUM_R ||
               t == FLD_ALPNUM || t == FLD_ASCII) {
      done = check_run(i);
    } else if (t == FLD_DOLLAR) {
      done = check_money(i);
    } else if (t == FLD_MONTH) {
      done = check_date(i);
    }
    if (done.code != 0) return fail(done.code, done.cell);
    if (done.cell != i) set_cursor(done.cell);
    i = done.cell + 1;
  }
  return errcde = 0;
}
