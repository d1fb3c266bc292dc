// What the Path/File and Headers dialogs share: the window-data record in
// window word 0, centring over the owner, the KW_ messages.
#include "kv/dialogs/dialog_support.h"
#include "messages.h"
#include "shell.h"

namespace part {

using kv::dialogs::DialogInstance;
using kv::dialogs::DialogParams;

void panel_init(HWND dlg, MPARAM mp2) {
  const auto *params = static_cast<const DialogParams *>(PVOIDFROMMP(mp2));
  // No control data: the main window owns the dialog.
  HWND owner = main_window();
  if (params != nullptr && params->caller != nullptr && WinIsWindow(0, *params->caller)) owner = *params->caller;
  auto *instance = static_cast<DialogInstance *>(kv::dialogs::alloc_dialog_memory(sizeof(DialogInstance)));
  if (instance == nullptr) {
    WinDismissDlg(dlg, DID_ERROR);
    return;
  }
  instance->caller = owner;
  instance->allocated_here = TRUE;
  instance->reserved = TRUE;
  WinSetWindowPtr(dlg, QWL_USER, instance);
  kwCenter(dlg, owner);
  WinPostMsg(dlg, KW_SET_DEFAULTS, nullptr, nullptr);
  WinPostMsg(dlg, KW_SET_CONTROLS, nullptr, nullptr);
  WinPostMsg(dlg, KW_SAVE_DATA, nullptr, nullptr);
}

MRESULT panel_default(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_DESTROY: kv::dialogs::release_dialog(dlg); return WinDefDlgProc(dlg, msg, mp1, mp2);
    case KW_CLOSE:
    case KW_SET_CONTROLS:
    case KW_SET_DEFAULTS:
    case KW_SAVE_DATA:
    case KW_QUERY_CONTROLS:
    case KW_REQUIRED_CONTROLS:
    case KW_VALIDATE_CONTROLS: return MRFROMLONG(TRUE);
    default: return WinDefDlgProc(dlg, msg, mp1, mp2);
  }
}

ULONG run_panel(HWND owner, PFNWP proc, ULONG id) { return kv::dialogs::run_dialog(owner, proc, id); }

}  // namespace part
