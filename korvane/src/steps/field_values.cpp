// Reading and writing the numbers of step fields in wdbuf.
#include "steps/field_values.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "korvane/cells.h"
#include "korvane/screen.h"
#include "steps/decimal_digits.h"

namespace korvane::steps {
namespace {

// Row and column are checked apart because the cell number alone hides an overrun: with 80
// columns, row 2, column 80 would be cell 240, the start of row 3.
bool on_grid(int row, int col) { return row >= 0 && row < max_row && col >= 0 && col < max_col; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
unsigned char type_of(int cell) { return static_cast<unsigned char>(wbuf[cell]); }
// Both buffers count, since a separator may be a label of the form (wbuf) or data set by
// mark_decimal_point (wdbuf).
bool point_or_comma(int cell) {
  return wbuf[cell] == '.' || wbuf[cell] == ',' || wdbuf[cell] == '.' || wdbuf[cell] == ',';
}

// The buffer changes first, because draw_data_cell takes the character from it.
void set_data(HWND hwnd, int cell, char ch) {
  wdbuf[cell] = ch;
  draw_data_cell(hwnd, cell);
}

// The digit cells that hold digits: all but the "," and "." cells.
std::vector<int> number_cells(const std::vector<int> &digits) {
  std::vector<int> out;
  for (const int cell : digits)
    if (!point_or_comma(cell)) out.push_back(cell);
  return out;
}

void blank_number_cells(HWND hwnd, const std::vector<int> &digits) {
  for (const int cell : number_cells(digits)) set_data(hwnd, cell, ' ');
}

}  // namespace

// The field ends at the first cell with another type code, at END_OF_DATA or at the row's edge.
// The result is empty without buffers or off the grid.
std::vector<int> field_cells(int row, int col) {
  std::vector<int> cells;
  if (wbuf == nullptr || wdbuf == nullptr || !on_grid(row, col)) return cells;
  const int first = row * max_col + col;
  const unsigned char type = type_of(first);
  for (int c = col; c < max_col; ++c) {
    const int cell = row * max_col + c;
    if (type_of(cell) != type || wdbuf[cell] == END_OF_DATA) break;
    cells.push_back(cell);
  }
  return cells;
}

// Unlike field_cells, this run goes on through changes of type code, so it takes in separators
// lying between digits. It stops at CELL_NULL, END_OF_DATA or the end of the buffer, not at the
// row's edge.
std::vector<int> digit_cells(int row, int col) {
  std::vector<int> cells;
  if (wbuf == nullptr || wdbuf == nullptr || !on_grid(row, col)) return cells;
  for (int cell = row * max_col + col; cell < KV_CELLS; ++cell) {
    if (type_of(cell) == CELL_NULL || wdbuf[cell] == END_OF_DATA) break;
    cells.push_back(cell);
  }
  return cells;
}

std::string field_text(const std::vector<int> &cells) {
  std::string text;
  for (const int cell : cells) text += wdbuf[cell];
  return text;
}

// Leading zeros are dropped because strtol with base 0 would read "010" as octal 8. "-007" becomes
// "-7"; a field of only blanks or zeros leaves an empty text, which gives 0.
IntegerValue parse_integer_text(const std::string &typed) {
  IntegerValue v;
  bool digit_seen = false;
  for (const char c : typed) {
    if (c == '+' || c == '-') {
      v.text += c;
    } else if (!digit_seen && (c == ' ' || c == '0')) {
      continue;
    } else if (is_digit(c)) {
      v.text += c;
      digit_seen = true;
    } else {
      break;
    }
  }
  // strtol sets errno on failure but does not clear it on success, so an old ERANGE would be taken
  // for this number's.
  errno = 0;
  v.value = std::strtol(v.text.c_str(), nullptr, 0);
  if (errno == ERANGE && (v.value == LONG_MAX || v.value == LONG_MIN)) v.in_range = std::to_string(v.value) == v.text;
  return v;
}

IntegerValue parse_integer_cells(const std::vector<int> &cells) { return parse_integer_text(field_text(cells)); }

bool has_decimal_point(const std::vector<int> &digits) {
  for (const int cell : digits)
    if (wbuf[cell] == '.' || wdbuf[cell] == '.') return true;
  return false;
}

double parse_decimal(const std::vector<int> &digits) {
  std::string text;
  bool after_point = false;
  for (const int cell : digits) {
    // A "." label leaves no point in the data, so the point is added here for either buffer. The
    // cells 1 , 2 3 4 . 5 and a blank, with "," and "." as labels, give "1234.50".
    if (!after_point && (wbuf[cell] == '.' || wdbuf[cell] == '.')) {
      text += '.';
      after_point = true;
    } else if (!after_point) {
      if (wbuf[cell] == ',' || wdbuf[cell] == ' ') continue;
      text += wdbuf[cell];
    } else {
      // The zero goes into wdbuf itself, so reading changes the data, without a redraw. A blank
      // left in the text would end strtod early: "1. 5" would give 1.
      if (wdbuf[cell] == ' ') wdbuf[cell] = '0';
      text += wdbuf[cell];
    }
  }
  return std::strtod(text.c_str(), nullptr);
}

// The typed characters only show where the point goes. Five cells holding "999" and two blanks
// become three blanks, "." and a blank, and write_decimal then writes one decimal there. With
// digits in every cell no point is set.
void mark_decimal_point(HWND hwnd, int row, int col) {
  const std::vector<int> digits = digit_cells(row, col);
  // A field with its point (a money field's "." label) needs none.
  if (has_decimal_point(digits)) return;
  for (const int cell : digits) {
    const char d = wdbuf[cell];
    if (is_digit(d) || d == '+' || d == '-') continue;
    set_data(hwnd, cell, '.');
    break;
  }
  // Blanking comes last because the search above needs the typed digits; it spares the new point.
  blank_number_cells(hwnd, digits);
}

void write_integer(HWND hwnd, int row, int col, long value) {
  const std::vector<int> cells = field_cells(row, col);
  for (const int cell : cells) set_data(hwnd, cell, ' ');
  const std::string digits = std::to_string(value);
  // Right-aligned; what does not fit is dropped from the left.
  std::size_t d = digits.size();
  // In five cells 42 leaves three blanks before it; in three cells 12345 shows 345.
  for (std::size_t k = cells.size(); k-- > 0 && d > 0;) set_data(hwnd, cells[k], digits[--d]);
}

void write_decimal(HWND hwnd, int row, int col, double value) {
  const std::vector<int> digits = digit_cells(row, col);
  blank_number_cells(hwnd, digits);
  int decimals = 0;
  for (std::size_t k = digits.size(); k-- > 0;) {
    if (wbuf[digits[k]] == '.' || wdbuf[digits[k]] == '.') break;
    if (!point_or_comma(digits[k])) ++decimals;
  }
  // Without a point the loop above has counted every number cell, so the count is dropped and the
  // value is rounded to a whole number.
  if (!has_decimal_point(digits)) decimals = 0;
  const std::string text = decimal_digits(value, decimals);
  const std::vector<int> cells = number_cells(digits);
  std::size_t d = text.size();
  // Filling runs from the right and passes over separators. For -12.5 in three cells, a point and
  // two cells, the text "1250" leaves one cell free, and the sign goes there: "-12.50".
  std::size_t k = cells.size();
  while (k > 0 && d > 0) set_data(hwnd, cells[--k], text[--d]);
  if (value < 0 && k > 0) set_data(hwnd, cells[k - 1], '-');
}

void draw_data_cell(HWND hwnd, int cell) {
  const unsigned char type = type_of(cell);
  const char ch = wdbuf[cell];
  init_pair(CLR_BLACK, is_key_code(type) ? CLR_CYAN : CLR_WHITE);
  // A byte outside printable ASCII shows as a blank while wdbuf keeps it. With 80 columns, cell
  // 245 is row 3, column 5.
  mvaddch(hwnd, cell / max_col, cell % max_col, ch >= 0x20 && ch <= 0x7E ? ch : ' ');
}

}  // namespace korvane::steps
