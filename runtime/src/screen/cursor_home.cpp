// The form cursor's home and its advance after a typed character.
#include "grid.h"

using namespace kv::screen;

extern "C" {

void hom_cur(HWND hwnd) {
  if (unprotected()) {
    cur_row = 1;
    cur_col = 0;
    init_pair(CLR_BLACK, CLR_DARKCYAN);
    place_cursor(hwnd);
    return;
  }
  // Protected mode and the menu state: the first field of the form. A form
  // that has just been read enters protected mode here.
  if (!take_next_field(0, 0)) return;
  dspClock(hwnd, 1);
  init_pair(CLR_BLACK, CLR_WHITE);
  place_cursor(hwnd);
  kv::set_screen_mode(kv::ScreenMode::kProtected);
}

void nxt_cur(HWND hwnd) {
  if (cur_row == kLastRow && cur_col == kLastCol) {
    if (unprotected()) go_to(hwnd, 1, 0);
    else hom_cur(hwnd);
    return;
  }
  if (cur_col >= kLastCol) {
    ++cur_row;
    cur_col = 0;
  } else {
    ++cur_col;
  }
  if (!unprotected() && take_next_field(cur_row, cur_col)) kv::set_screen_mode(kv::ScreenMode::kProtected);
  place_cursor(hwnd);
}

}  // extern "C"
