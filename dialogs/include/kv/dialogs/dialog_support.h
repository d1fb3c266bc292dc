// What the dialogs of korvane and part share: the control data they are started
// with, their instance record, centring over the owner, the private
// messages they post to themselves, and running one modally.
#pragma once

#include <os2.h>

namespace kv::dialogs {

// Control data of a dialog: its size (6, as the dialogs have always been
// given it) and a pointer to the caller's window handle.
struct DialogParams {
  USHORT cb = 6;
  HWND *caller = nullptr;
};

// The per-dialog record kept in the dialog's window pointer.
struct DialogInstance {
  HWND caller = NULLHANDLE;
  BOOL allocated_here = FALSE;  // released at WM_DESTROY
  BOOL reserved = FALSE;
};

// The private messages each dialog posts to itself at WM_INITDLG and
// answers with 1.
constexpr ULONG kDialogPrivateFirst = WM_USER + 3;
constexpr ULONG kDialogPrivateLast = WM_USER + 5;
// Posted to the caller window before a dialog ends (the caller ignores it).
constexpr ULONG kDialogEnding = WM_USER + 2;

// WM_INITDLG: checks that the control data names a window, allocates the
// instance record, centres the dialog and posts the private messages.
// Returns false (after destroying the dialog) when it cannot go on.
bool init_dialog(HWND dlg, MPARAM create_params);
// WM_DESTROY: releases the instance record allocated at WM_INITDLG.
void release_dialog(HWND dlg);
// What every dialog answers alike: WM_DESTROY releases the instance
// record, the private messages answer 1, the rest goes to WinDefDlgProc.
MRESULT default_dialog_message(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2);
// The caller window of a dialog, NULLHANDLE when unknown.
HWND dialog_caller(HWND dlg);

// Moves dlg so that it stands centred over owner, kept inside the screen;
// false when either window's position is unknown or the move failed.
bool center_dialog(HWND dlg, HWND owner);

// Loads dialog template `id` owned by hwnd and runs it modally with the
// control data pointing at the caller's handle; returns its result.
ULONG run_dialog(HWND hwnd, PFNWP proc, ULONG id);

// Committed read-write memory for the dialogs' records.
PVOID alloc_dialog_memory(ULONG bytes);
void free_dialog_memory(PVOID memory);

}  // namespace kv::dialogs
