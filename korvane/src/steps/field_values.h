// Numbers and texts in the field of a step: reading a field as an integer
// or a decimal number, marking its decimal point, writing a result back.
//
// The field of a step is the run of cells of the step's row that starts at
// the step's cell and holds the same type byte. The field's digits are the
// run from the step's cell up to the first cell whose type byte is NULL or
// whose data byte is the End-of-data marker; they may pass a "." or ","
// label between the dollar and cent cells of a money field.
#pragma once

#include <os2.h>

#include <string>
#include <vector>

namespace korvane::steps {

// Cell indexes into wbuf/wdbuf; empty for a cell outside the form grid.
std::vector<int> field_cells(int row, int col);
std::vector<int> digit_cells(int row, int col);
// The field's data bytes as a text.
std::string field_text(const std::vector<int> &cells);

struct IntegerValue {
  long value = 0;
  bool in_range = true;
  std::string text;  // the text that was converted
};
// Signs wherever they stand, blanks and zeros before the first other digit
// skipped, then digits up to a blank or any other byte; converted as strtol
// with base 0 does.
IntegerValue parse_integer_cells(const std::vector<int> &cells);
IntegerValue parse_integer_text(const std::string &text);

// Whether a cell of the digits holds "." as its type or data byte.
bool has_decimal_point(const std::vector<int> &digits);
// The decimal text of the digits, blanks after the point made "0" in
// wdbuf itself; converted as strtod does.
double parse_decimal(const std::vector<int> &digits);

// Puts "." after the digits typed from the step's cell and blanks the
// other digit cells; a field whose digits have a point already keeps it.
void mark_decimal_point(HWND hwnd, int row, int col);
// The integer right-aligned in the field, digits that do not fit dropped
// from the left.
void write_integer(HWND hwnd, int row, int col, long value);
// The decimal value with as many decimals as the field has cells after its
// point, written from the last cell leftwards past "," and ".".
void write_decimal(HWND hwnd, int row, int col, double value);
// Draws the data byte of a cell in the colours of its field.
void draw_data_cell(HWND hwnd, int cell);

}  // namespace korvane::steps
