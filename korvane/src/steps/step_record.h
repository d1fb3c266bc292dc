// A step as the table holds it: the form, the cell and the statement text
// in the payload of its element.
#pragma once

#include <string>

namespace korvane::steps {

constexpr int kStatementBytes = 11;

struct StepRecord {
  int form = 0;  // 1..17
  int row = 0;   // the cell the statement is bound to
  int col = 0;
  std::string text;  // at most 11 bytes, up to the first NUL
};

// Whether a table is in memory.
bool table_in_memory();
// The table's highest step number (0 without a table).
int highest_step();
// Makes element n current and reads its step; false when there is no such
// element.
bool read_step(int n, StepRecord &step);
// Makes element n the current element; false when there is none.
bool make_step_current(int n);
// Writes the step into the current element: the low bytes of form, row and
// column and the text NUL-padded to 11 bytes. False when no element is
// current.
bool write_current_step(const StepRecord &step);

}  // namespace korvane::steps
