#include "kv/dialogs/file_dialog.h"

#include "kv/dialogs/directory_commands.h"

namespace kv::dialogs {
namespace {

MRESULT command(const FileDialog &dialog, HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const USHORT id = SHORT1FROMMP(mp1);
  if (directory_command(dlg, id)) return 0;
  if (id == DID_CREATE || id == DID_OPEN || (dialog.own_button != 0 && id == dialog.own_button)) {
    // A file button that dismissed the dialog itself has ended it already.
    if (dialog.file_button(dlg, id) && WinIsWindow(0, dlg) && WinQueryWindowPtr(dlg, QWL_USER) != nullptr)
      return dialog.end(dlg, msg, mp1, mp2);
    return 0;
  }
  if (id == DID_DIR_CANCEL || id == DID_CANCEL) {
    if (dialog.cancelled != nullptr) dialog.cancelled(dlg);
    return dialog.end(dlg, msg, mp1, mp2);
  }
  return 0;
}

}  // namespace

MRESULT file_dialog_message(const FileDialog &dialog, HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      // The path is what the user came to type: start there.
      if (dialog.init(dlg, mp2)) {
        show_chosen_drive(dlg);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_PATH));
        if (dialog.opened != nullptr) dialog.opened(dlg);
      }
      return MRFROMLONG(TRUE);
    case WM_CONTROL: choose_drive(mp1); return 0;
    case WM_COMMAND: return command(dialog, dlg, msg, mp1, mp2);
    default: return dialog.other(dlg, msg, mp1, mp2);
  }
}

}  // namespace kv::dialogs
