// The window procedure that korvane's Directory/Path dialog and part's
// Path/File dialog share: WM_INITDLG shows the chosen drive and puts the
// focus on the path, the drive buttons choose, "Set", Mkdir, Chdir and Rmdir
// work on directories, Cancel ends the dialog. What the file buttons
// (Create, Open and any of the program's own) do is each program's.
#pragma once

#include <os2.h>

namespace kv::dialogs {

struct FileDialog {
  // WM_INITDLG before the drive is shown: false when the dialog cannot go on.
  bool (*init)(HWND dlg, MPARAM create_params);
  // WM_INITDLG once the path has the focus (may be null).
  void (*opened)(HWND dlg);
  // Create, Open or `own_button`: true when the dialog ends.
  bool (*file_button)(HWND dlg, USHORT id);
  USHORT own_button;  // one more file button, 0 for none
  // Cancel, before the dialog ends (may be null).
  void (*cancelled)(HWND dlg);
  // How the dialog ends.
  MRESULT (*end)(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2);
  // Every other message.
  MRESULT (*other)(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2);
};

MRESULT file_dialog_message(const FileDialog &dialog, HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace kv::dialogs
