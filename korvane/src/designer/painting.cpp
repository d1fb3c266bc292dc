// Keys while designing: with "Set" chosen each key paints the cell under
// the cursor with the current field type; NULL, End-of-data and a pending
// referential form number let the key through as label text.
#include "designer/designer_state.h"
#include "handlers.h"
#include "korvane/cells.h"
#include "korvane/status.h"
#include "korvane/screen.h"

namespace korvane {

MRESULT type_character(HWND hwnd, char ch) {
  if (ch < 0x20 || ch > 0x7E) {
    wmove(hwnd, cur_row, cur_col);
    return 0;
  }
  WinShowCursor(hwnd, FALSE);
  which_cyan(hwnd, ch);
  // On the last cell of the data the cursor stays where it is.
  const int next = cur_row * max_col + cur_col + 1;
  if (next < KV_CELLS && wdbuf[next] == END_OF_DATA) return restore_cursor(hwnd);
  nxt_cur(hwnd);
  WinShowCursor(hwnd, TRUE);
  return 0;
}

MRESULT paint_field_cell(HWND hwnd) {
  if (wbuf == nullptr || cur_row < 0 || cur_row >= max_row || cur_col < 0 || cur_col >= max_col)
    return restore_cursor(hwnd);
  const CHRMSG *m = kvCurrentCharMsg();
  const char ch = (m == nullptr || m->vkey == VK_SPACE || m->chr == 0) ? ' ' : static_cast<char>(m->chr);
  const auto &d = designer_state();
  buf(cur_row, cur_col) = static_cast<char>(d.field_type);
  if (d.field_type == CELL_NULL || d.field_type == END_OF_DATA || d.field_type == kNoTypeChosen ||
      reference_prompt_is(ReferencePrompt::kOnDesignGrid))
    return type_character(hwnd, ch);
  WinShowCursor(hwnd, FALSE);
  init_pair(d.paint_fore, d.paint_back);
  mvaddch(hwnd, cur_row, cur_col, ' ');
  nxt_cur(hwnd);
  WinShowCursor(hwnd, TRUE);
  return 0;
}

}  // namespace korvane
