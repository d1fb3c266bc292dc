// Clearing the head line (row 0) and the message line (row 26).
#include "grid.h"

using namespace kv::screen;

extern "C" {

void clrhdln(HWND hwnd) {
  init_pair(CLR_BLACK, CLR_DARKCYAN);
  mvaddch(hwnd, ROW_HEAD, 79, ' ');  // outside the form grid
  // From the right end leftwards, up to the first NULL cell of the form's
  // top row, so that what the form shows to the left stays.
  for (int c = kLastCol; c >= 0; --c) {
    if (wbuf != nullptr && wbuf[cell_index(0, c)] == CELL_NULL) break;
    mvaddch(hwnd, ROW_HEAD, c, ' ');
  }
}

void clrmes(HWND hwnd) {
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, ROW_MESSAGE, ROW_MESSAGE, 0, 79);
}

}  // extern "C"
