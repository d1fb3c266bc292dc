// The cells of one top-level window. Each top-level window (frame, dialog,
// message box, pull-down menu) owns the cells it shows; the desktop is
// composed from them bottom to top, so whatever a window covers is kept
// intact and shows again when the window goes away.
#pragma once

#include <vector>

#include "kv/display.h"

namespace kv::win {

class Surface {
 public:
  Surface(int rows, int cols, display::Cell blank = {})
      : rows_(rows < 0 ? 0 : rows), cols_(cols < 0 ? 0 : cols), cells_(static_cast<size_t>(rows_ * cols_), blank) {}
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool inside(int r, int c) const { return r >= 0 && r < rows_ && c >= 0 && c < cols_; }
  display::Cell &at(int r, int c) { return cells_[static_cast<size_t>(r * cols_ + c)]; }
  const display::Cell &at(int r, int c) const { return cells_[static_cast<size_t>(r * cols_ + c)]; }

 private:
  int rows_;
  int cols_;
  std::vector<display::Cell> cells_;
};

}  // namespace kv::win
