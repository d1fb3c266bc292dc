// Message boxes stand on the desktop and are owned by the window that asks;
// the private messages of the dialogs.
#pragma once

#include <os2.h>

#include <string>

namespace part {

// A generation without the screen (part --generate) shows no message box:
// each is answered as a user pressing Continue through the run would (OK,
// No to a question), and an error's title and text are kept as the reason.
struct Unattended {
  bool on = false;
  std::string error;
};
Unattended &unattended();

inline ULONG message_box(HWND owner, const char *text, const char *title, ULONG style) {
  if (unattended().on) {
    if ((style & MB_ERROR) != 0 && unattended().error.empty())
      unattended().error = std::string(title != nullptr ? title : "") + " " + (text != nullptr ? text : "");
    return (style & 0x000F) == MB_YESNO ? MBID_NO : MBID_OK;
  }
  return WinMessageBox(HWND_DESKTOP, owner, text, title, 0, style);
}

// The dialogs' private messages.
inline constexpr ULONG KW_CLOSE = WM_USER + 0;
inline constexpr ULONG KW_NEXT_STEP = WM_USER + 1;
inline constexpr ULONG KW_CANCEL_PROCESS = WM_USER + 2;
inline constexpr ULONG KW_SET_CONTROLS = WM_USER + 3;
inline constexpr ULONG KW_SET_DEFAULTS = WM_USER + 4;
inline constexpr ULONG KW_SAVE_DATA = WM_USER + 5;
inline constexpr ULONG KW_QUERY_CONTROLS = WM_USER + 7;
inline constexpr ULONG KW_REQUIRED_CONTROLS = WM_USER + 9;
inline constexpr ULONG KW_VALIDATE_CONTROLS = WM_USER + 10;

// What both dialog procedures answer alike (WM_DESTROY, the KW_ messages,
// the rest through WinDefDlgProc).
MRESULT panel_default(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2);
// WM_INITDLG of both dialogs.
void panel_init(HWND dlg, MPARAM mp2);
// Loads and runs a dialog owned by `owner`, its control data pointing at
// the owner's handle.
ULONG run_panel(HWND owner, PFNWP proc, ULONG id);

}  // namespace part
