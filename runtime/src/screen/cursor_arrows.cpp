// The arrow keys: free movement over the grid in unprotected mode, from
// field to field in protected mode.
#include "grid.h"

using namespace kv::screen;

namespace {

// Scans row `row` from column `from` down to column 0 for a field cell.
bool take_field_leftwards(int row, int from) {
  for (int c = from; c >= 0; --c) {
    if (is_field_cell(row, c)) {
      cur_row = row;
      cur_col = c;
      return true;
    }
  }
  return false;
}

// Scans row `row` from column 0 for its first field cell.
bool take_first_field_of_row(int row) {
  for (int c = 0; c <= kLastCol; ++c) {
    if (is_field_cell(row, c)) {
      cur_row = row;
      cur_col = c;
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" {

void cur_rgt(HWND hwnd) {
  const StartingCell start;
  if (cur_row == kLastRow && cur_col == kLastCol) {
    start.wrap(hwnd);
    return;
  }
  if (cur_col >= kLastCol) {
    ++cur_row;
    cur_col = 0;
    if (unprotected()) {
      place_cursor(hwnd);
      return;
    }
    if (take_first_field_of_row(cur_row)) {
      kv::set_screen_mode(kv::ScreenMode::kProtected);
      place_cursor(hwnd);
      return;
    }
  }
  // Moving right from the last cell of the data wraps to the first field.
  if (!unprotected() && is_end_of_data(cur_row, cur_col + 1)) {
    start.home(hwnd);
    return;
  }
  ++cur_col;
  if (unprotected()) {
    place_cursor(hwnd);
    return;
  }
  if (take_next_field(cur_row, cur_col)) {
    kv::set_screen_mode(kv::ScreenMode::kProtected);
    place_cursor(hwnd);
  } else {
    start.home(hwnd);
  }
}

void cur_lft(HWND hwnd) {
  const StartingCell start;
  if (cur_col <= 0 && cur_row <= 1) {
    start.wrap(hwnd);
    return;
  }
  if (cur_col > 0) {
    --cur_col;
  } else {
    --cur_row;  // to the last cell of the row above
    cur_col = kLastCol;
  }
  if (unprotected()) {
    place_cursor(hwnd);
    return;
  }
  // Leftwards from the new cell, then up the rows above, each from its end;
  // none down to row 1 goes home.
  const int row = cur_row;
  bool found = take_field_leftwards(row, cur_col);
  for (int r = row - 1; !found && r >= 1; --r) found = take_field_leftwards(r, kLastCol);
  if (!found) {
    start.home(hwnd);
    return;
  }
  kv::set_screen_mode(kv::ScreenMode::kProtected);
  place_cursor(hwnd);
}

void cur_dwn(HWND hwnd) {
  const StartingCell start;
  if (cur_row >= kLastRow) {
    start.wrap(hwnd);
    return;
  }
  // Enter on the last field row wraps to the first field.
  if (!unprotected()) {
    for (int c = cur_col < 0 ? 0 : cur_col; c <= kLastCol; ++c) {
      if (is_end_of_data(cur_row, c)) {
        start.home(hwnd);
        return;
      }
    }
  }
  ++cur_row;
  cur_col = 0;
  if (unprotected()) {
    place_cursor(hwnd);
    return;
  }
  if (take_next_field(cur_row, 0)) place_cursor(hwnd);
  else start.home(hwnd);
}

void cur_up(HWND hwnd) {
  const StartingCell start;
  if (cur_row <= 1) {
    start.wrap(hwnd);
    return;
  }
  --cur_row;
  cur_col = 0;
  if (unprotected()) {
    place_cursor(hwnd);
    return;
  }
  for (int r = cur_row; r >= 1; --r) {
    if (take_first_field_of_row(r)) {
      kv::set_screen_mode(kv::ScreenMode::kProtected);
      place_cursor(hwnd);
      return;
    }
  }
  start.home(hwnd);
}

}  // extern "C"
