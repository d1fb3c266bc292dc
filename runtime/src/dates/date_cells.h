// The eight cells of a date field (MM/DD/YY) in the data buffer.
#pragma once

#include "korvane/screen.h"

namespace kv::dates {

// Whether the eight cells starting at (row, col) lie inside the cell buffer.
inline bool date_field_fits(int row, int col) {
  return wdbuf != nullptr && row >= 0 && row < max_row && col >= 0 && row * max_col + col + 7 < KV_CELLS;
}

}  // namespace kv::dates
