// Cell access over the whole form as one row-major sequence of cells: cell i
// is row i / 79, column i % 79. The scans of the forms code walk this
// sequence; a position past the last cell reads as the End-of-data marker and
// one before the first as a NULL cell holding a blank, so no scan can leave
// the buffers.
#pragma once

#include "korvane/cells.h"
#include "korvane/screen.h"

namespace kv::forms {

inline constexpr int kCells = max_row * max_col;  // 1896

inline bool inside(int i) { return i >= 0 && i < kCells; }

inline unsigned char type_at(int i) {
  return inside(i) ? static_cast<unsigned char>(wbuf[i]) : static_cast<unsigned char>(CELL_NULL);
}
inline unsigned char data_at(int i) {
  if (i >= kCells) return END_OF_DATA;
  return i >= 0 ? static_cast<unsigned char>(wdbuf[i]) : static_cast<unsigned char>(' ');
}
inline void set_type(int i, unsigned char code) {
  if (inside(i)) wbuf[i] = static_cast<char>(code);
}
inline void set_data(int i, unsigned char byte) {
  if (inside(i)) wdbuf[i] = static_cast<char>(byte);
}
// The scans of a form stop at the first cell whose data byte is the marker.
inline bool at_end(int i) { return data_at(i) == END_OF_DATA; }

inline int row_of(int i) { return i / max_col; }
inline int col_of(int i) { return i % max_col; }
inline void set_cursor(int i) {
  cur_row = row_of(i);
  cur_col = col_of(i);
}

inline bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool is_blank(unsigned char c) { return c == ' '; }

}  // namespace kv::forms

namespace kv::forms {

// The groups of field codes whose runs the entry passes take together.
inline bool in_alpha_group(unsigned char t) { return t == 11 || t == 13 || t == 25 || t == 26; }
inline bool in_name_group(unsigned char t) { return t == 12 || t == 27; }
inline bool in_number_group(unsigned char t) { return t == 14 || t == 16 || t == 17 || t == 18 || t == 28 || t == 29; }
inline bool in_alpnum_group(unsigned char t) { return t == 19 || t == 30; }
inline bool in_ascii_group(unsigned char t) { return t == 20 || t == 31; }
inline bool is_date_code(unsigned char t) { return t >= FLD_MONTH && t <= FLD_YEAR; }

// The first cell from `start` on that is not of the group, or the marker.
template <class InGroup>
int run_end(int start, InGroup in_group) {
  int i = start;
  while (!at_end(i) && in_group(type_at(i))) ++i;
  return i;
}

inline bool all_blank(int from, int to) {
  for (int i = from; i < to; ++i)
    if (!is_blank(data_at(i))) return false;
  return true;
}

}  // namespace kv::forms
