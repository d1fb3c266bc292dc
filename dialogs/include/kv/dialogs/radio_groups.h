// Radio groups of a dialog: each group always has one chosen button, the
// one the keyboard focus lands on when it enters the group, so that what
// the dialog shows is what its buttons will act on.
#pragma once

#include <os2.h>

namespace kv::dialogs {

// Chooses button `id`: checks it and clears the other buttons of its group.
void check_radio(HWND dlg, USHORT id);

// The chosen button of the group that button `id` belongs to; 0 when none is.
USHORT checked_radio(HWND dlg, USHORT id);

// Gives every radio group of the dialog that has no chosen button its first
// one. Dialogs call it at the end of WM_INITDLG, once they have chosen the
// buttons their own state names.
void settle_radio_groups(HWND dlg);

}  // namespace kv::dialogs
