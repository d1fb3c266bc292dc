// The text cursor put back after a command: hidden while it moves, so that
// it never shows at a passing place.
#include <os2.h>

#include "korvane/screen.h"

namespace kv::screen {

MRESULT restore_cursor(HWND hwnd) {
  WinShowCursor(hwnd, FALSE);
  wmove(hwnd, cur_row, cur_col);
  WinShowCursor(hwnd, TRUE);
  return 0;
}

MRESULT home_cursor(HWND hwnd) {
  WinShowCursor(hwnd, FALSE);
  hom_cur(hwnd);
  WinShowCursor(hwnd, TRUE);
  return 0;
}

}  // namespace kv::screen
