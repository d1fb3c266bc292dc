// The program's message boxes: every one stands on the desktop, is owned by
// the window that asks, and has no help id.
#pragma once

#include <os2.h>

namespace korvane {

// Shows text titled title in the given style; returns the button pressed.
inline ULONG message_box(HWND owner, const char *text, const char *title, ULONG style) {
  return WinMessageBox(HWND_DESKTOP, owner, text, title, 0, style);
}

}  // namespace korvane
