// The two exits shared by every branch of the window procedure.
#include "handlers.h"
#include "korvane/screen.h"

namespace korvane {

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

}  // namespace korvane
