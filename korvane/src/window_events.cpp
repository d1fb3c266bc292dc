// Window creation, sizing, focus and destruction: the cell metrics, the
// screen buffers and the text cursor.
#include "handlers.h"
#include "korvane/screen.h"

namespace korvane {
namespace {

// A frame cursor one cell large at (x, y), shown only on a usable screen.
void create_frame_cursor(HWND hwnd, LONG x, LONG y) {
  RECTL client{};
  WinQueryWindowRect(hwnd, &client);
  WinCreateCursor(hwnd, x, y, cxChar, cyChar, CURSOR_FRAME, &client);
  WinShowCursor(hwnd, xMax > 0 && yMax > 0);
  extern_rcl = client;
}

}  // namespace

MRESULT on_create(HWND hwnd) {
  state().client = hwnd;
  WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU);
  HPS hps = WinGetPS(hwnd);
  const bool have_font = kv::screen::load_cell_metrics(hps);
  WinReleasePS(hps);
  if (!have_font) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Cannot find the System Monospaced font.", "KORVANE", 0,
                  MB_OK | MB_ERROR);
    return MRFROMSHORT(1);  // the window is not created
  }
  return 0;
}

MRESULT on_size(HWND hwnd, MPARAM mp2) {
  if (!kv::screen::size_cell_buffers(SHORT1FROMMP(mp2), SHORT2FROMMP(mp2))) {
    Beep();
    WinMessageBox(HWND_DESKTOP, hwnd, "Insufficent window memory.", "KORVANE", 0, MB_CANCEL | MB_ERROR);
    return 0;
  }
  if (WinQueryFocus(HWND_DESKTOP) == hwnd) {
    WinDestroyCursor(hwnd);
    create_frame_cursor(hwnd, 0, cyClient - cyChar);
  }
  return screen_mode_is(ScreenMode::kProtected) ? restore_cursor(hwnd) : 0;
}

MRESULT on_set_focus(HWND hwnd, MPARAM mp2) {
  if (SHORT1FROMMP(mp2))
    create_frame_cursor(hwnd, static_cast<LONG>(xCursor) * cxChar,
                        static_cast<LONG>(cyClient) - (yCursor + 1) * cyChar);
  else WinDestroyCursor(hwnd);
  return screen_mode_is(ScreenMode::kProtected) ? restore_cursor(hwnd) : 0;
}

MRESULT on_destroy() {
  kv::screen::release_cell_buffers();
  return 0;
}

}  // namespace korvane
