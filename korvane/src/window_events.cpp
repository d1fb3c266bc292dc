// Window creation, sizing, focus and destruction: the cell metrics, the
// screen buffers and the text cursor.
#include "handlers.h"
#include "korvane/screen.h"
#include "kv/app_shell.h"

namespace korvane {

MRESULT on_create(HWND hwnd) {
  state().client = hwnd;
  return kv::shell::create_client(hwnd, "KORVANE");
}

MRESULT on_size(HWND hwnd, MPARAM mp2) {
  if (!kv::shell::size_client(hwnd, mp2, "KORVANE")) return 0;
  return screen_mode_is(ScreenMode::kProtected) ? restore_cursor(hwnd) : 0;
}

MRESULT on_set_focus(HWND hwnd, MPARAM mp2) {
  if (SHORT1FROMMP(mp2))
    kv::shell::create_frame_cursor(hwnd, static_cast<LONG>(xCursor) * cxChar,
                                   static_cast<LONG>(cyClient) - (yCursor + 1) * cyChar);
  else WinDestroyCursor(hwnd);
  return screen_mode_is(ScreenMode::kProtected) ? restore_cursor(hwnd) : 0;
}

MRESULT on_destroy() {
  kv::screen::release_cell_buffers();
  return 0;
}

}  // namespace korvane
