// The drive buttons and the directory commands both file dialogs share.
#include <string>

#include "kv/dialogs/directory_commands.h"

#include "kv/dialogs/dialog_support.h"
#include "kv/dialogs/radio_groups.h"
#include "kv/files.h"

namespace kv::dialogs {

// Keeps the one drive state of the process, which the drive buttons, the directory commands and
// the path building all work on. A drive button only records a letter; "Set" turns it into the
// root that entry texts without a drive are joined to; Mkdir, Chdir and Rmdir then act on the
// joined path. A command that succeeds, or the dialog ending, clears the "Set" flag, while the
// chosen letter stays for the next dialog.
DriveState &drive_state() {
  static DriveState state;
  return state;
}

namespace {

ULONG message_box(HWND owner, const char *text, const char *title, ULONG style) {
  return WinMessageBox(HWND_DESKTOP, owner, text, title, 0, style);
}

// Only here does the chosen letter reach the root that paths are built from. Clicking another
// button after "Set" therefore leaves paths on the earlier drive until "Set" is pressed again.
void set_drive() {
  auto &st = drive_state();
  st.drive[0] = st.chosen;
  st.drive[1] = ':';
  st.drive[2] = '\\';
  st.drive[3] = '\0';
  DosSetCurrentDir(st.drive);
  st.drive_set = true;
}

struct DirectoryCommand {
  USHORT id;
  // Holds no icon, since path_from_entry adds MB_QUERY to it.
  ULONG ask_style;  // "Set drive # first." box
  APIRET (*run)(const char *path);
  const char *failure;
  ULONG failure_style;
  const char *success_title;
};

// Gives DosCreateDir the one-argument shape that DirectoryCommand::run needs; the null passes no
// extended attributes.
APIRET make_directory(const char *path) { return DosCreateDir(path, nullptr); }
APIRET change_directory(const char *path) { return DosSetCurrentDir(path); }
APIRET remove_directory(const char *path) { return DosDeleteDir(path); }

constexpr DirectoryCommand kDirectoryCommands[] = {
    {DID_MKDIR, MB_ENTER, make_directory, "Unable to create directory.", MB_OK | MB_ERROR, "It's created."},
    {DID_CHDIR, MB_ENTER, change_directory, "Directory does not exist.", MB_CANCEL | MB_ERROR, "It changed to..."},
    {DID_RMDIR, MB_OK, remove_directory, "Could not remove directory.", MB_OK | MB_ERROR, "Directory is removed."},
};

// A failure returns before the "Set" flag is cleared, so the user can correct the text and retry
// without pressing "Set" again.
void run_directory_command(HWND dlg, const DirectoryCommand &command) {
  const auto path = path_from_entry(dlg, entry_text(dlg), command.ask_style);
  if (!path) return;
  if (command.run(path->c_str()) != NO_ERROR) {
    message_box(dlg, command.failure, "Error:", command.failure_style);
    return;
  }
  message_box(dlg, path->c_str(), command.success_title, MB_OK | MB_INFORMATION);
  drive_state().drive_set = false;
}

}  // namespace

std::string entry_text(HWND dlg, std::size_t chars) {
  // The extra byte is for the terminating zero, which the size passed to the query counts: 32
  // characters need 33 bytes.
  std::string text(chars + 1, '\0');
  WinQueryDlgItemText(dlg, DID_PATH, static_cast<LONG>(text.size()), text.data());
  text.resize(text.find('\0'));
  return text;
}

std::optional<std::string> path_from_entry(HWND dlg, const std::string &text, ULONG style) {
  auto &st = drive_state();
  // A text such as "a:\x" carries its own drive and so passes without "Set".
  if (!names_drive(text) && !st.drive_set) {
    message_box(dlg, "Set drive # first.", "Which drive ?", style | MB_QUERY);
    return std::nullopt;
  }
  const auto path = compose_path(st.drive, st.drive_set, text, sizeof st.composed);
  // compose_path was given the size of this same buffer, so a path it returns fits here with its
  // zero.
  if (path) put_text(st.composed, sizeof st.composed, *path);
  return path;
}

MRESULT end_dialog(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The caller is looked up before the default processing dismisses the dialog, because it comes
  // from the instance record, which is released at WM_DESTROY.
  WinPostMsg(dialog_caller(dlg), kDialogEnding, nullptr, nullptr);
  drive_state().drive_set = false;
  return WinDefDlgProc(dlg, msg, mp1, mp2);
}

void choose_drive(MPARAM mp1) {
  const USHORT id = SHORT1FROMMP(mp1);
  // Relies on the four button ids being consecutive and in letter order: id 104 is 102 + 2, which
  // gives 'c'.
  if (SHORT2FROMMP(mp1) == BN_CLICKED && id >= DID_DRIVE_A && id <= DID_DRIVE_D)
    drive_state().chosen = static_cast<char>('a' + (id - DID_DRIVE_A));
}

void show_chosen_drive(HWND dlg) {
  const char chosen = drive_state().chosen;
  if (chosen >= 'a' && chosen <= 'd') check_radio(dlg, static_cast<USHORT>(DID_DRIVE_A + (chosen - 'a')));
  // Comes after check_radio, so that it fills only groups still without a chosen button.
  settle_radio_groups(dlg);
}

// True means the button was handled here, even if its command failed and the user was told so.
bool directory_command(HWND dlg, USHORT id) {
  if (id == DID_SET) {
    set_drive();
    return true;
  }
  for (const DirectoryCommand &c : kDirectoryCommands) {
    if (c.id != id) continue;
    run_directory_command(dlg, c);
    return true;
  }
  return false;
}

APIRET open_status(const char *name) {
  kv::files::File probe;
  return kv::files::open_existing(name, probe.out());
}

// Also false for a file that exists but cannot be opened, for instance one in use; open_status
// with missing tells the two cases apart.
bool file_exists(const char *name) { return open_status(name) == NO_ERROR; }

bool missing(APIRET rc) { return kv::files::missing(rc); }

std::string reason_text(APIRET rc) {
  switch (rc) {
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_SHARING_VIOLATION: return "in use by another program";
    case ERROR_NOT_READY: return "the drive is not ready";
    case ERROR_TOO_MANY_OPEN_FILES: return "too many open files";
    // Keeps the number for codes without wording: 112 gives "system error 112".
    default: return "system error " + std::to_string(rc);
  }
}

using namespace kv::res::template_names;

// The order matters: WS_GROUP on "a:" starts the radio group and WS_GROUP on "Set" ends it, so the
// four drive buttons between them exclude one another. Rows count upwards from the bottom, which
// puts row 7 above row 1.
std::array<kv::res::DialogItem, kDirectoryItems> directory_items(const char *path_label) {
  return {{
      {kGroupBox, DID_DRIVES, "Drives:", col(2), row(3), col(12), row(6)},
      {kAutoRadio, DID_DRIVE_A, "a:", col(4), row(7), col(8), row(1), WS_GROUP | WS_TABSTOP},
      {kAutoRadio, DID_DRIVE_B, "b:", col(4), row(6), col(8), row(1)},
      {kAutoRadio, DID_DRIVE_C, "c:", col(4), row(5), col(8), row(1)},
      {kAutoRadio, DID_DRIVE_D, "d:", col(4), row(4), col(8), row(1)},
      {kPushButton, DID_SET, "Set", col(4), row(1), col(8), row(1), WS_GROUP | WS_TABSTOP},
      {kStatic, DID_PATH_LABEL, path_label, col(16), row(7), col(11), row(1), DT_LEFT},
      {kEntryField, DID_PATH, "", col(27), row(7), col(40), row(1), WS_TABSTOP, 32},
      {kPushButton, DID_MKDIR, "Mkdir", col(16), row(4), col(9), row(1), WS_TABSTOP},
      {kPushButton, DID_CHDIR, "Chdir", col(28), row(4), col(9), row(1), WS_TABSTOP},
      {kPushButton, DID_RMDIR, "Rmdir", col(40), row(4), col(9), row(1), WS_TABSTOP},
      {kPushButton, DID_CREATE, "Create", col(16), row(1), col(9), row(1), WS_TABSTOP},
      {kPushButton, DID_OPEN, "Open", col(28), row(1), col(9), row(1), WS_TABSTOP | BS_DEFAULT},
      {kPushButton, DID_DIR_CANCEL, "Cancel", col(40), row(1), col(9), row(1), WS_TABSTOP},
  }};
}

}  // namespace kv::dialogs
