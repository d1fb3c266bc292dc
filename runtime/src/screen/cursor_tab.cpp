// Tab: tab stops every 9 columns in unprotected mode, the next field in
// protected mode.
#include "grid.h"

using namespace kv::screen;

namespace {

constexpr int kTabWidth = 9;

}  // namespace

extern "C" void tab_hor(HWND hwnd) {
  const StartingCell start;
  if (cur_row >= max_row || cur_col > kLastCol || cur_row < 0 || cur_col < 0) {
    start.wrap(hwnd);
    return;
  }
  bool next_row = cur_col >= kLastCol;
  if (!next_row && unprotected()) {
    cur_col += kTabWidth;
    if (cur_col > kLastCol) {
      ++cur_row;
      cur_col = 0;
    }
  } else if (!next_row) {
    while (cur_col <= kLastCol && is_field_cell(cur_row, cur_col)) ++cur_col;  // rest of this field
    if (cur_col >= kLastCol) {
      next_row = true;
    } else if (!take_next_field(cur_row, cur_col)) {
      start.home(hwnd);
      return;
    }
  }
  if (next_row) {
    ++cur_row;
    cur_col = 0;
    // In protected mode the cursor only ever rests on a field cell: look on
    // from the start of the next row and go home when there is none.
    if (!unprotected() && !take_next_field(cur_row, 0)) {
      start.home(hwnd);
      return;
    }
  }
  if (cur_row >= max_row) {
    start.wrap(hwnd);
    return;
  }
  place_cursor(hwnd);
}
