// The Directory/Path dialog procedure: drive selection, Mkdir, Chdir and
// Rmdir, and Create and Open, whose meaning depends on task_mode.
#include "files/directory_dialog.h"

#include <string>

#include "files/form_file.h"
#include "kv/dialogs/dialog_support.h"
#include "kv/dialogs/path_names.h"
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
  if (!file_exists(name)) {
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
  if (directory_command(dlg, id)) return 0;
  switch (id) {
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
    case WM_CONTROL: choose_drive(mp1); return 0;
    case WM_COMMAND: return command(hwnd, msg, mp1, mp2);
    default: return default_dialog_message(hwnd, msg, mp1, mp2);
  }
}

void run_directory_dialog(HWND hwnd) { run_dialog(hwnd, DirectoryDlgProc, IDD_DIRECTORY); }

}  // namespace korvane
