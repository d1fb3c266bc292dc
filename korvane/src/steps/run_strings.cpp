// MOVE and STRCMP copy a field into the move buffer; TO copies the buffer
// into a field, WITH compares it with one. The buffer keeps its text across
// forms until the next MOVE or STRCMP.
#include <algorithm>
#include <cstring>

#include "korvane/screen.h"
#include "steps/field_values.h"
#include "steps/statements.h"

namespace korvane::steps {
namespace {

// Switches to the step's form; false (after the message) when it failed.
bool on_step_form(HWND hwnd) {
  if (const int rc = switch_to_form(hwnd, run_state().step.form); rc != 0) {
    form_failure(hwnd, rc);
    return false;
  }
  return true;
}

std::size_t moved_length() {
  const RunState &rs = run_state();
  return strnlen(rs.move.data(), rs.move.size());
}

}  // namespace

Outcome run_move(HWND hwnd) {
  RunState &rs = run_state();
  step_code = kMoveStrcmp;
  if (!on_step_form(hwnd)) return {Flow::wait};
  const std::vector<int> field = field_cells(rs.step.row, rs.step.col);
  rs.move.fill(' ');
  const std::size_t n = std::min(field.size(), rs.move.size() - 1);
  for (std::size_t k = 0; k < n; ++k) rs.move[k] = wdbuf[field[k]];
  rs.move[n] = '\0';
  return {};
}

Outcome run_to(HWND hwnd) {
  RunState &rs = run_state();
  step_code = kToWith;
  if (!on_step_form(hwnd)) return {Flow::wait};
  const std::vector<int> field = field_cells(rs.step.row, rs.step.col);
  const std::size_t n = std::min(field.size(), moved_length());
  for (std::size_t k = 0; k < n; ++k) {
    wdbuf[field[k]] = rs.move[k];
    draw_data_cell(hwnd, field[k]);
  }
  return {};
}

Outcome run_with(HWND hwnd) {
  RunState &rs = run_state();
  step_code = kToWith;
  if (!on_step_form(hwnd)) return {Flow::wait};
  const std::vector<int> field = field_cells(rs.step.row, rs.step.col);
  const std::size_t n = std::min(field.size(), moved_length());
  bool equal = true;
  for (std::size_t k = 0; k < n && equal; ++k) equal = wdbuf[field[k]] == rs.move[k];
  rs.compare = equal;
  return {};
}

}  // namespace korvane::steps
