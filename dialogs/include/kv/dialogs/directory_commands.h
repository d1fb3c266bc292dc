// The file dialogs of korvane (Directory/Path) and part (Path/File) share
// their controls and their directory commands: the drive buttons, "Set",
// Mkdir, Chdir and Rmdir, the path composed from the entry text, and the
// way a command ends the dialog. What Create and Open do is each
// program's own.
#pragma once

#include <os2.h>

#include <array>
#include <optional>
#include <string>

#include "kv/dialogs/path_names.h"
#include "kv/resources.h"

namespace kv::dialogs {

// The items both dialogs have.
enum DirectoryDialogItem : USHORT {
  DID_DRIVES = 101,
  DID_DRIVE_A = 102,
  DID_DRIVE_B = 103,
  DID_DRIVE_C = 104,
  DID_DRIVE_D = 105,
  DID_SET = 106,
  DID_PATH_LABEL = 107,
  DID_PATH = 108,
  DID_MKDIR = 109,
  DID_CHDIR = 110,
  DID_RMDIR = 111,
  DID_CREATE = 112,
  DID_OPEN = 113,
  DID_DIR_CANCEL = 114,
};

// The drive the dialog works on.
struct DriveState {
  char chosen = 'c';                       // the drive letter of the checked radio button
  char drive[4] = {'c', ':', '\\', '\0'};  // the drive root: letter, ':', '\'
  bool drive_set = false;                  // "Set" was pressed since the last success
  char composed[kPathBuffer] = {};         // the path built from drive and entry text
};

DriveState &drive_state();

// Puts the dialogs' state back as a fresh process has it: drive C: chosen
// and not set. Tests call it before each case.
void reset_dialogs();

// The entry field's text, read up to `chars` characters.
std::string entry_text(HWND dlg, std::size_t chars = kEntryChars);

// The path the entry text names, kept in the composed-path buffer; empty
// after telling the user to set a drive first ("Set drive # first.",
// `style` with the query icon) or when it would not fit.
std::optional<std::string> path_from_entry(HWND dlg, const std::string &text, ULONG style);

// Ends the dialog the way every ending command does: tells the caller,
// forgets "Set" and lets the default processing dismiss the dialog.
MRESULT end_dialog(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2);

// WM_CONTROL: a drive button chooses its drive.
void choose_drive(MPARAM mp1);
// WM_INITDLG: the button of the drive chosen last stands chosen.
void show_chosen_drive(HWND dlg);

// WM_COMMAND for "Set", Mkdir, Chdir and Rmdir; false for any other button.
bool directory_command(HWND dlg, USHORT id);

// NO_ERROR when the file opens (it is closed again), else the system's reason.
APIRET open_status(const char *name);
// True when the file opens (it is closed again).
bool file_exists(const char *name);
// Whether an open_status code says the file (or its folder) is not there.
bool missing(APIRET rc);
// The system's reason, in words, that a file that is there cannot be opened.
std::string reason_text(APIRET rc);

inline constexpr std::size_t kDirectoryItems = 14;

// The dialog items both templates share (285 by 85 dialog units; the
// Path/File label's text is each program's own). One cell is 4 units wide
// and 8 high; row 2 stays free for a status line.
std::array<kv::res::DialogItem, kDirectoryItems> directory_items(const char *path_label);

}  // namespace kv::dialogs
