// Helpers over the form grid shared by the cursor functions: cell tests,
// field colours and placing the window's cursor on the form cursor.
#pragma once

#include <os2.h>

#include "korvane/cells.h"
#include "korvane/screen.h"
#include "kv/screen_mode.h"

namespace kv::screen {

constexpr int kLastRow = max_row - 1;  // 23
constexpr int kLastCol = max_col - 1;  // 78

inline bool buffers_ready() { return wbuf != nullptr && wdbuf != nullptr; }
inline bool in_grid(int row, int col) { return row >= 0 && row <= kLastRow && col >= 0 && col <= kLastCol; }

// The byte index of a cell; the stride lets column 79 stand for the next row.
inline int cell_index(int row, int col) { return row * max_col + col; }

inline bool is_field_cell(int row, int col) {
  return buffers_ready() && in_grid(row, col) && is_field_code(static_cast<unsigned char>(wbuf[cell_index(row, col)]));
}

// True when the data byte at (row, col), read with the row stride so that
// column 79 is the next row's first cell, is the End-of-data marker.
inline bool is_end_of_data(int row, int col) {
  const int index = cell_index(row, col);
  return buffers_ready() && row >= 0 && col >= 0 && index < KV_CELLS && wdbuf[index] == END_OF_DATA;
}

inline bool unprotected() { return kv::screen_mode_is(kv::ScreenMode::kUnprotected); }

// The colours typed data and blanks of a field cell are drawn in.
inline void field_colours(int row, int col) {
  const bool key =
      buffers_ready() && in_grid(row, col) && is_key_code(static_cast<unsigned char>(wbuf[cell_index(row, col)]));
  init_pair(CLR_BLACK, key ? CLR_CYAN : CLR_WHITE);
}

inline void place_cursor(HWND hwnd) { wmove(hwnd, cur_row, cur_col); }

inline void go_to(HWND hwnd, int row, int col) {
  cur_row = row;
  cur_col = col;
  place_cursor(hwnd);
}

// Finds the first field cell in reading order from (row, col) to the end of
// the grid; on success moves the form cursor there.
inline bool take_next_field(int row, int col) {
  if (!buffers_ready() || row > kLastRow) return false;
  // Rows follow each other in the buffer: one scan from the starting cell
  // (a row above the grid starts the scan at its top, a column past the
  // row's end at the next row). After every insertion: kept to a loop over
  // the type bytes.
  int i = row < 0 ? 0 : col > kLastCol ? cell_index(row + 1, 0) : cell_index(row, col < 0 ? 0 : col);
  const auto *types = reinterpret_cast<const unsigned char *>(wbuf);
  for (; i < KV_CELLS; ++i)
    if (is_field_code(types[i])) {
      cur_row = i / max_col;
      cur_col = i % max_col;
      return true;
    }
  return false;
}

// Protected mode on a form without any field cell: the cursor keys that
// would go home stay where they started instead of drifting over labels.
inline bool form_has_field() {
  for (int i = 0; buffers_ready() && i < KV_CELLS; ++i)
    if (is_field_code(static_cast<unsigned char>(wbuf[i]))) return true;
  return false;
}

class StartingCell {
 public:
  StartingCell() : row_(cur_row), col_(cur_col) {}
  void home(HWND hwnd) const {
    if (!unprotected() && !form_has_field()) {
      cur_row = row_;
      cur_col = col_;
      return;
    }
    hom_cur(hwnd);
  }
  // Off an edge of the grid: free movement starts again at row 1, column 0,
  // field movement goes home.
  void wrap(HWND hwnd) const {
    if (unprotected()) go_to(hwnd, 1, 0);
    else home(hwnd);
  }

 private:
  int row_, col_;
};

}  // namespace kv::screen
