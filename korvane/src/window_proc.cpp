// The client window procedure: it only dispatches each message to its
// handler.
#include "handlers.h"

// Every case returns its handler's result unchanged, because the system acts on it: a nonzero
// result from on_create stops the window from being created. Messages without a case must reach
// WinDefWindowProc for the default handling.
MRESULT EXPENTRY MainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  using namespace korvane;
  switch (msg) {
    case WM_CREATE: return on_create(hwnd);
    case WM_SIZE: return on_size(hwnd, mp2);
    case WM_SETFOCUS: return on_set_focus(hwnd, mp2);
    case WM_PAINT: return on_paint(hwnd);
    case WM_CHAR: return on_char(hwnd);
    case WM_BUTTON1DOWN: return on_button1(hwnd);
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: return on_button2or3(hwnd);
    case WM_COMMAND: return on_command(hwnd, msg, mp1, mp2);
    case WM_DESTROY: return on_destroy();
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
