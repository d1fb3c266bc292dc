// The Directory/Path dialog procedure: drive selection, Mkdir, Chdir and
// Rmdir, and Create and Open, whose meaning depends on task_mode.
#include "files/directory_dialog.h"

#include <array>
#include <string>

#include "files/dialog_support.h"
#include "files/form_file.h"
#include "files/path_names.h"
#include "handlers.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "message_box.h"

namespace korvane {

FileDialogState &file_dialog_state() {
  static FileDialogState state;
  return state;
}

namespace {

std::string entry_text(HWND dlg) {
  std::array<char, kEntryChars + 1> text{};
  WinQueryDlgItemText(dlg, DID_PATH, static_cast<LONG>(text.size()), text.data());
  return text.data();
}

// Ends the dialog the way every ending command does.
MRESULT end_dialog(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WinPostMsg(dialog_caller(dlg), kDialogEnding, nullptr, nullptr);
  file_dialog_state().drive_set = false;
  return WinDefDlgProc(dlg, msg, mp1, mp2);
}

// The path the entry text names, kept in the composed-path buffer; empty
// after telling the user to set a drive first.
std::optional<std::string> path_from_entry(HWND dlg, const std::string &text, ULONG style) {
  auto &st = file_dialog_state();
  if (!names_drive(text) && !st.drive_set) {
    message_box(dlg, "Set drive # first.", "Which drive ?", style | MB_QUERY);
    return std::nullopt;
  }
  const auto path = compose_path(st.drive, st.drive_set, text, sizeof st.composed);
  if (path) put_text(st.composed, sizeof st.composed, *path);
  return path;
}

void set_drive(HWND) {
  auto &st = file_dialog_state();
  st.drive[0] = st.chosen;
  st.drive[1] = ':';
  st.drive[2] = '\\';
  st.drive[3] = '\0';
  DosSetCurrentDir(st.drive);
  st.drive_set = true;
}

struct DirectoryCommand {
  USHORT id;
  ULONG ask_style;  // "Set drive # first." box
  APIRET (*run)(const char *path);
  const char *failure;
  ULONG failure_style;
  const char *success_title;
};

APIRET make_directory(const char *path) { return DosCreateDir(path, nullptr); }
APIRET change_directory(const char *path) { return DosSetCurrentDir(path); }
APIRET remove_directory(const char *path) { return DosDeleteDir(path); }

constexpr DirectoryCommand kDirectoryCommands[] = {
    {DID_MKDIR, MB_ENTER, make_directory, "Unable to create directory.", MB_OK | MB_ERROR, "It's created."},
    {DID_CHDIR, MB_ENTER, change_directory, "Directory does not exist.", MB_CANCEL | MB_ERROR, "It changed to..."},
    {DID_RMDIR, MB_OK, remove_directory, "Could not remove directory.", MB_OK | MB_ERROR, "Directory is removed."},
};

void directory_command(HWND dlg, const DirectoryCommand &command) {
  const auto path = path_from_entry(dlg, entry_text(dlg), command.ask_style);
  if (!path) return;
  if (command.run(path->c_str()) != NO_ERROR) {
    message_box(dlg, command.failure, "Error:", command.failure_style);
    return;
  }
  message_box(dlg, path->c_str(), command.success_title, MB_OK | MB_INFORMATION);
  file_dialog_state().drive_set = false;
}

// NO_ERROR when the file opens, else the system's reason.
APIRET open_status(const char *name) {
  HFILE h = 0;
  ULONG action = 0;
  const APIRET rc = DosOpen(name, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                            OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
  if (rc == NO_ERROR) DosClose(h);
  return rc;
}

bool file_exists(const char *name) { return open_status(name) == NO_ERROR; }

bool missing(APIRET rc) { return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND; }

// The system's reason a file that is there cannot be opened.
std::string reason_text(APIRET rc) {
  switch (rc) {
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_SHARING_VIOLATION: return "in use by another program";
    case ERROR_NOT_READY: return "the drive is not ready";
    case ERROR_TOO_MANY_OPEN_FILES: return "too many open files";
    default: return "system error " + std::to_string(rc);
  }
}

// The progress line of the form-file creation, on the dialog's row just
// above its bottom row of buttons.
void progress_line(HWND dlg, bool shown) {
  if (cyChar <= 0) return;
  const int row = cyClient / cyChar - 3;
  if (shown) {
    init_pair(CLR_RED, CLR_PALEGRAY);
    mvaddstr(dlg, row, 1, "Initiating, please wait....");
  } else {
    init_pair(CLR_WHITE, CLR_PALEGRAY);
    mvaddstr(dlg, row, 1, std::string(30, ' ').c_str());
  }
}

const char *creation_failure_title(int code) {
  switch (code) {
    case -1: return "Error: open failed on...";
    case -2: return "Error: seek error.";
    case -3: return "Error: lock or unlock failed on...";
    default: return "Error writing to...";
  }
}

// task_mode 0: the form file to open, or to create when it is missing.
// fmname and task_mode change only when the file is there in the end.
bool name_form_file(HWND dlg, USHORT button) {
  const std::string text = entry_text(dlg);
  if (text.empty()) {
    message_box(dlg, "Enter Form file name.", "Error:", MB_OK | MB_ERROR);
    return false;
  }
  const auto path = path_from_entry(dlg, text, MB_OK);
  if (!path || path->size() + 1 > sizeof fmname) return false;
  const char *name = path->c_str();
  const APIRET status = open_status(name);
  if (button == DID_OPEN && status != NO_ERROR && !missing(status)) {
    // It is there: never offered for creation, and told apart from a
    // missing one. (Create asked for explicitly goes on, and fails without
    // touching the file.)
    const std::string why = "Form file cannot be opened: " + reason_text(status) + ".";
    message_box(dlg, name, why.c_str(), MB_OK | MB_ERROR);
    return false;
  }
  if (status != NO_ERROR) {
    ULONG answer = 0;
    if (button == DID_OPEN) {
      answer = message_box(dlg, name, "Form file does not exist. Create now ?", MB_YESNO | MB_QUERY);
    } else {
      AUTO = DID_CREATE;
      Beep();
      answer = message_box(dlg, name, "To create Form file:", MB_OKCANCEL | MB_INFORMATION);
    }
    if (answer != MBID_YES && answer != MBID_OK) return false;
    progress_line(dlg, true);
    const int rc = create_form_file(name);
    progress_line(dlg, false);
    if (rc != 0) {
      message_box(dlg, name, creation_failure_title(rc), MB_OK | MB_ERROR);
      return false;
    }
    Beep();
    message_box(dlg, name, "Form file is created.", MB_OK | MB_INFORMATION);
  }
  put_text(fmname, sizeof fmname, *path);
  task_mode = kFormList;
  return true;
}

// task_mode 3 and 4: the name of a form's set file or next index file.
bool name_form_files(HWND dlg) {
  const auto name = form_file_name(entry_text(dlg), task_mode == kNamingSetFile ? "SET" : "IDX", sizeof dlg_file_name);
  if (!name) return false;
  put_text(dlg_file_name, sizeof dlg_file_name, *name);
  return true;
}

// task_mode 14: the step file, opened or created.
bool name_step_file(HWND dlg, USHORT button) {
  const std::string text = entry_text(dlg);
  if (text.empty()) {
    message_box(dlg, "Enter OOP file name.", "Missing:", MB_ENTER | MB_QUERY);
    return false;
  }
  const auto path = path_from_entry(dlg, text, MB_OK);
  if (!path) return false;
  const auto name = with_extension(*path, "oop");
  if (!name) return false;
  if (button == DID_OPEN && !file_exists(name->c_str()) &&
      message_box(dlg, name->c_str(), "OOP file does not exist.  Create now ?", MB_YESNO | MB_QUERY) != MBID_YES)
    return false;
  HFILE h = 0;
  ULONG action = 0;
  if (DosOpen(name->c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR) {
    message_box(dlg, name->c_str(), "Error: create failed on...", MB_OK | MB_ERROR);
    return false;
  }
  DosClose(h);
  auto &st = file_dialog_state();
  put_text(st.step_file, sizeof st.step_file, *name);
  AUTO = DID_CREATE;
  return true;
}

// Other modes: Open names the form file that File-Open will list next.
void rename_form_file(HWND dlg) {
  const std::string text = entry_text(dlg);
  if (text.empty()) return;
  const auto path = path_from_entry(dlg, text, MB_OK);
  if (path && path->size() + 1 <= sizeof fmname) put_text(fmname, sizeof fmname, *path);
}

// Create and Open: true when the dialog ends.
bool file_command(HWND dlg, USHORT button) {
  switch (task_mode) {
    case kNoFormFile: return name_form_file(dlg, button);
    case kNamingSetFile:
    case kNamingIndexFile: return button == DID_CREATE && name_form_files(dlg);
    case kNamingStepFile: return name_step_file(dlg, button);
    default:
      if (button == DID_OPEN) rename_form_file(dlg);
      return false;
  }
}

MRESULT command(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const USHORT id = SHORT1FROMMP(mp1);
  switch (id) {
    case DID_SET: set_drive(dlg); return 0;
    case DID_MKDIR:
    case DID_CHDIR:
    case DID_RMDIR:
      for (const DirectoryCommand &c : kDirectoryCommands)
        if (c.id == id) directory_command(dlg, c);
      return 0;
    case DID_CREATE:
    case DID_OPEN:
      if (file_command(dlg, id)) return end_dialog(dlg, msg, mp1, mp2);
      return 0;
    case DID_DIR_CANCEL:
    case DID_CANCEL:
      if (task_mode == kNamingStepFile) errcde = -3;
      return end_dialog(dlg, msg, mp1, mp2);
    default: return 0;
  }
}

}  // namespace

MRESULT EXPENTRY DirectoryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      // The path is what the user came to type: start there.
      if (init_dialog(hwnd, mp2)) WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_PATH));
      return MRFROMLONG(TRUE);
    case WM_CONTROL: {
      const USHORT id = SHORT1FROMMP(mp1);
      if (SHORT2FROMMP(mp1) == BN_CLICKED && id >= DID_DRIVE_A && id <= DID_DRIVE_D)
        file_dialog_state().chosen = static_cast<char>('a' + (id - DID_DRIVE_A));
      return 0;
    }
    case WM_COMMAND: return command(hwnd, msg, mp1, mp2);
    default: return default_dialog_message(hwnd, msg, mp1, mp2);
  }
}

void run_directory_dialog(HWND hwnd) { run_dialog(hwnd, DirectoryDlgProc, IDD_DIRECTORY); }

}  // namespace korvane
