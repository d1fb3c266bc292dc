// The keys that change cells under the form cursor: Space, Delete and a
// typed character.
#include "grid.h"

using namespace kv::screen;

namespace {

void draw_blank(HWND hwnd, int row, int col) { mvaddch(hwnd, row, col, ' '); }

// Protected mode: every field before the End-of-data marker is emptied on
// screen and in the data buffer.
void empty_fields(HWND hwnd) {
  for (int r = 0; r <= kLastRow; ++r) {
    for (int c = 0; c <= kLastCol; ++c) {
      if (is_end_of_data(r, c)) {
        hom_cur(hwnd);
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return;
      }
      if (is_field_cell(r, c)) {
        wdbuf[cell_index(r, c)] = ' ';
        field_colours(r, c);
        draw_blank(hwnd, r, c);
      }
    }
  }
  hom_cur(hwnd);
  WinAlarm(HWND_DESKTOP, WA_ERROR);
}

// Menu state: both buffers are blanked, except the form's own number in
// wbuf (0, 0) and the referential form number in wbuf (23, 76..78).
void blank_buffers(HWND hwnd) {
  const int stop = cell_index(kLastRow, 76);
  for (int i = 0; i < stop; ++i) {
    if (i != 0) wbuf[i] = ' ';
    wdbuf[i] = ' ';
  }
  wdbuf[stop] = ' ';
  wdbuf[stop + 1] = ' ';
  hom_cur(hwnd);
  WinAlarm(HWND_DESKTOP, WA_ERROR);
}

}  // namespace

extern "C" {

void spc_bar(HWND hwnd) {
  if (!buffers_ready() || !in_grid(cur_row, cur_col)) return;
  WinShowCursor(hwnd, FALSE);
  const int here = cell_index(cur_row, cur_col);
  if (!unprotected()) {
    if (wdbuf[here] == END_OF_DATA) {
      hom_cur(hwnd);
      WinShowCursor(hwnd, TRUE);
      return;
    }
    wdbuf[here] = ' ';
    field_colours(cur_row, cur_col);
    if (is_end_of_data(cur_row, cur_col + 1)) {
      draw_blank(hwnd, cur_row, cur_col);
      hom_cur(hwnd);
      WinShowCursor(hwnd, TRUE);
      return;
    }
  } else {
    wbuf[here] = ' ';
    wdbuf[here] = ' ';
    init_pair(CLR_WHITE, CLR_DARKCYAN);
  }
  draw_blank(hwnd, cur_row, cur_col);
  if (cur_col < kLastCol) nxt_cur(hwnd);
  else cur_dwn(hwnd);
  WinShowCursor(hwnd, TRUE);
}

void del_lne(HWND hwnd) {
  if (unprotected()) {
    clear(hwnd);  // only the screen; the buffers keep the form
    return;
  }
  if (!buffers_ready()) return;
  if (kv::screen_mode_is(kv::ScreenMode::kProtected)) empty_fields(hwnd);
  else blank_buffers(hwnd);
}

void which_cyan(HWND hwnd, char chr) {
  if (!buffers_ready() || !in_grid(cur_row, cur_col)) return;
  const int here = cell_index(cur_row, cur_col);
  if (unprotected()) {
    wbuf[here] = chr;  // a label character
    init_pair(CLR_DARKBLUE, CLR_DARKCYAN);
  } else {
    wdbuf[here] = chr;
    field_colours(cur_row, cur_col);
  }
  mvaddch(hwnd, cur_row, cur_col, chr);
}

}  // extern "C"
