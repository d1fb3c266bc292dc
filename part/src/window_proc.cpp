// The client window procedure: it dispatches each message to its part and
// carries out the menu commands.
#include "generator.h"
#include "headers_dialog.h"
#include "korvane/screen.h"
#include "part_app.h"
#include "path_file_dialog.h"
#include "window.h"

namespace part {
namespace {

MRESULT on_command(HWND hwnd, MPARAM mp1) {
  switch (SHORT1FROMMP(mp1)) {
    case IDM_WINDOWINTERNAL_WIN_FILE_OPEN:
      run_path_file_dialog(hwnd);
      if (gen().phase != GenPhase::members) return 0;
      [[fallthrough]];
    case IDM_WINDOWINTERNAL_WIN_FILE_EXIT:
      Beep();
      WinSendMsg(hwnd, WM_CLOSE, nullptr, nullptr);
      return 0;
    case IDM_WINDOWINTERNAL_WIN_HEADERS_STRUCT:
      run_headers_dialog(hwnd);
      // A run that ended in the dialog ends the program, however the
      // dialog was opened.
      if (!gen().run_finished) return 0;
      Beep();
      WinSendMsg(hwnd, WM_CLOSE, nullptr, nullptr);
      return 0;
    default: return 0;
  }
}

}  // namespace
}  // namespace part

MRESULT EXPENTRY WindowINTERNAL_WINWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  using namespace part;
  switch (msg) {
    case WM_CREATE: return on_create(hwnd);
    case WM_SIZE: return on_size(hwnd, mp2);
    case WM_PAINT: return on_paint(hwnd);
    case WM_CHAR: return on_char(hwnd);
    case WM_COMMAND: return on_command(hwnd, mp1);
    case WM_MOUSEMOVE: return 0;
    // The cell buffers that on_size sets up are released here, with the window that draws from
    // them.
    case WM_DESTROY: kv::screen::release_cell_buffers(); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
