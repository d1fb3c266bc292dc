// Clearing the head line (row 0) and the message line (row 26).
#include "grid.h"

using namespace kv::screen;

extern "C" {

void clrhdln(HWND hwnd) {
  // From the right end (column 79 lies outside the form grid) leftwards, up
  // to the first NULL cell of the form's top row, so that what the form
  // shows to the left stays. One run of blanks, drawn in one call.
  int from = 0;
  for (int c = kLastCol; c >= 0; --c) {
    if (wbuf != nullptr && wbuf[cell_index(0, c)] == CELL_NULL) {
      from = c + 1;
      break;
    }
  }
  init_pair(CLR_BLACK, CLR_DARKCYAN);
  fill_area(hwnd, ROW_HEAD, ROW_HEAD, from, 79);
}

void clrmes(HWND hwnd) {
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, ROW_MESSAGE, ROW_MESSAGE, 0, 79);
}

}  // extern "C"
