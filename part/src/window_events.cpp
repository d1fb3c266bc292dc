// Creation, sizing and destruction of the client window: the cell metrics
// of the monospaced font, the cell buffers and the text cursor.
#include "korvane/screen.h"
#include "shell.h"
#include "window.h"

namespace part {

MRESULT on_create(HWND hwnd) {
  set_main_window(hwnd);
  WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU);
  HPS hps = WinGetPS(hwnd);
  const bool have_font = kv::screen::load_cell_metrics(hps);
  WinReleasePS(hps);
  if (!have_font) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Cannot find the System Monospaced font.", "Project", 0,
                  MB_OK | MB_ERROR);
    return MRFROMSHORT(1);
  }
  return 0;
}

MRESULT on_size(HWND hwnd, MPARAM mp2) {
  if (!kv::screen::size_cell_buffers(SHORT1FROMMP(mp2), SHORT2FROMMP(mp2))) {
    Beep();
    WinMessageBox(HWND_DESKTOP, hwnd, "Insufficent window memory.", "Project", 0, MB_CANCEL | MB_ERROR);
    return 0;
  }
  if (WinQueryFocus(HWND_DESKTOP) == hwnd) {
    RECTL rcl{};
    WinDestroyCursor(hwnd);
    WinCreateCursor(hwnd, 0, cyClient - cyChar, cxChar, cyChar, CURSOR_FRAME, &rcl);
    WinShowCursor(hwnd, xMax > 0 && yMax > 0);
    extern_rcl = rcl;
  }
  return 0;
}

}  // namespace part
