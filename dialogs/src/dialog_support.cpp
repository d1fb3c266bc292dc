// Dialog instance records, centring and the modal run of a dialog.
#include "kv/dialogs/dialog_support.h"

#include <algorithm>

namespace kv::dialogs {

// Reports failure as null, which init_dialog answers by destroying the dialog.
PVOID alloc_dialog_memory(ULONG bytes) {
  PVOID memory = nullptr;
  if (DosAllocMem(&memory, bytes, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) return nullptr;
  return memory;
}

void free_dialog_memory(PVOID memory) {
  if (memory != nullptr) DosFreeMem(memory);
}

bool center_dialog(HWND dlg, HWND owner) {
  SWP own{}, me{};
  if (!WinQueryWindowPos(owner, &own) || !WinQueryWindowPos(dlg, &me)) return false;
  // The owner's position is relative to its parent: bring it to the desktop.
  POINTL origin{0, 0};
  WinMapWindowPoints(owner, HWND_DESKTOP, &origin, 1);
  const LONG screen_cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG screen_cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // Half of each width puts the middles together: an owner at x 100 and 400 wide with a dialog 200
  // wide gives 100 + 200 - 100 = 200.
  LONG x = origin.x + own.cx / 2 - me.cx / 2;
  LONG y = origin.y + own.cy / 2 - me.cy / 2;
  // The lower bound is applied last, so a dialog wider than the screen starts at 0: with 640
  // against 700, min gives -60 or less and max lifts it to 0.
  x = std::max(0L, std::min(x, screen_cx - me.cx));
  y = std::max(0L, std::min(y, screen_cy - me.cy));
  return WinSetWindowPos(dlg, NULLHANDLE, x, y, 0, 0, SWP_MOVE) != FALSE;
}

bool init_dialog(HWND dlg, MPARAM create_params) {
  const auto *params = static_cast<const DialogParams *>(PVOIDFROMMP(create_params));
  if (params == nullptr || params->caller == nullptr || !WinIsWindow(0, *params->caller)) {
    WinDismissDlg(dlg, DID_ERROR);
    return false;
  }
  auto *instance = static_cast<DialogInstance *>(alloc_dialog_memory(sizeof(DialogInstance)));
  if (instance == nullptr) {
    WinDestroyWindow(dlg);
    return false;
  }
  instance->caller = *params->caller;
  instance->allocated_here = TRUE;
  // From here on dialog_caller and release_dialog can find the record.
  WinSetWindowPtr(dlg, QWL_USER, instance);
  center_dialog(dlg, instance->caller);
  // Posted rather than sent, so they wait in the queue until WM_INITDLG handling is over.
  for (ULONG msg = kDialogPrivateFirst; msg <= kDialogPrivateLast; ++msg) WinPostMsg(dlg, msg, nullptr, nullptr);
  return true;
}

void release_dialog(HWND dlg) {
  auto *instance = static_cast<DialogInstance *>(WinQueryWindowPtr(dlg, QWL_USER));
  if (instance == nullptr) return;
  // Cleared before the memory is freed, so a later dialog_caller or a second release finds null
  // instead of a stale pointer.
  WinSetWindowPtr(dlg, QWL_USER, nullptr);
  if (instance->allocated_here) free_dialog_memory(instance);
}

MRESULT default_dialog_message(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_DESTROY) release_dialog(dlg);
  if (msg >= kDialogPrivateFirst && msg <= kDialogPrivateLast) return MRFROMLONG(1);
  return WinDefDlgProc(dlg, msg, mp1, mp2);
}

HWND dialog_caller(HWND dlg) {
  const auto *instance = static_cast<const DialogInstance *>(WinQueryWindowPtr(dlg, QWL_USER));
  return instance != nullptr ? instance->caller : NULLHANDLE;
}

ULONG run_dialog(HWND hwnd, PFNWP proc, ULONG id) {
  HWND caller = hwnd;
  DialogParams params;
  params.caller = &caller;
  // WM_INITDLG is handled inside this call, while params and caller are still on the stack;
  // init_dialog copies the handle and keeps no pointer to them.
  const HWND dlg = WinLoadDlg(HWND_DESKTOP, hwnd, proc, 0, id, &params);
  if (dlg == NULLHANDLE) return DID_ERROR;
  const ULONG result = WinProcessDlg(dlg);
  // Dismissing only hides a dialog and ends its modal loop, so it is destroyed here, which also
  // brings the WM_DESTROY that frees its record. The check covers a dialog already destroyed, as
  // init_dialog does when allocation fails.
  if (WinIsWindow(0, dlg)) WinDestroyWindow(dlg);
  return result;
}

}  // namespace kv::dialogs
