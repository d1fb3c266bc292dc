// The Directory/Path dialog procedure: drive selection, Mkdir, Chdir and
// Rmdir, and Create and Open, whose meaning depends on task_mode.
#include "files/directory_dialog.h"

#include <algorithm>
#include <string>

#include "files/form_file.h"
#include "kv/dialogs/dialog_support.h"
#include "kv/dialogs/file_dialog.h"
#include "kv/dialogs/path_names.h"
#include "handlers.h"
#include "kv/form_tools.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "message_box.h"
#include "app_state.h"

namespace korvane {

FileDialogState &file_dialog_state() { return g_app.file_dialog; }

namespace {

// errcde after Cancel while naming the step file: nothing was chosen.
constexpr int kStepFileCancelled = -3;

// While a form's files are named, the status row of the screen behind the
// dialog says which file the dialog asks for: "Set file of form 3",
// "Index file of field 2: Part no." (the second key field of the form).
constexpr int kWantedColumn = 24;

void show_file_wanted(HWND client, bool shown) {
  if (!mode_is_any({TaskMode::kNamingSetFile, TaskMode::kNamingIndexFile})) return;
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(client, 24, 24, kWantedColumn, max_col);
  if (!shown) return;
  std::string text = "Set file of form " + std::to_string(cur_form + 1);
  if (mode() == TaskMode::kNamingIndexFile) {
    const int wanted = kv::records::naming_key_index();
    text = "Index file of field " + std::to_string(wanted + 1);
    int key = 0;
    for (const kv::records::Field &field : kv::records::fields())
      if (field.key && key++ == wanted) {
        text += ": " + field.label;
        break;
      }
  }
  text.resize(std::min<std::size_t>(text.size(), max_col + 1 - kWantedColumn));
  mvaddstr(client, 24, kWantedColumn, text.c_str());
}

// Ends the dialog the way every ending command does, taking the status
// row's text away first.
MRESULT end_directory_dialog(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  show_file_wanted(dialog_caller(dlg), false);
  return end_dialog(dlg, msg, mp1, mp2);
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
    case KV_NEW_OPEN_FAILED: return "Error: open failed on...";
    case KV_NEW_SEEK_FAILED: return "Error: seek error.";
    case KV_NEW_LOCK_FAILED: return "Error: lock or unlock failed on...";
    default: return "Error writing to...";
  }
}

// No form file in use: the form file to open, or to create when it is missing.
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
  if (status == NO_ERROR && !is_form_file(name)) {
    // Some other file (a step program, a data file): never listed as forms.
    message_box(dlg, name, "Error: not a form file.", MB_OK | MB_ERROR);
    return false;
  }
  if (status != NO_ERROR) {
    ULONG answer = 0;
    if (button == DID_OPEN) {
      answer = message_box(dlg, name, "Form file does not exist. Create now ?", MB_YESNO | MB_QUERY);
    } else {
      set_pending(PendingCommand::kCreateFile);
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
  set_mode(TaskMode::kFormList);
  return true;
}

// Naming a form's files: the name of its set file or next index file.
bool name_form_files(HWND dlg) {
  const auto name =
      form_file_name(entry_text(dlg), mode() == TaskMode::kNamingSetFile ? "SET" : "IDX", sizeof dlg_file_name);
  if (!name) return false;
  put_text(dlg_file_name, sizeof dlg_file_name, *name);
  return true;
}

// Naming the step file: the step file, opened or created.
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
  set_pending(PendingCommand::kCreateFile);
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
  switch (mode()) {
    case TaskMode::kNoFormFile: return name_form_file(dlg, button);
    case TaskMode::kNamingSetFile:
    case TaskMode::kNamingIndexFile: return button == DID_CREATE && name_form_files(dlg);
    case TaskMode::kNamingStepFile: return name_step_file(dlg, button);
    default:
      if (button == DID_OPEN) rename_form_file(dlg);
      return false;
  }
}

const kv::dialogs::FileDialog kDirectoryDialog = {
    .init = init_dialog,
    .opened = [](HWND dlg) { show_file_wanted(dialog_caller(dlg), true); },
    .file_button = file_command,
    .own_button = 0,
    .cancelled =
        [](HWND) {
          if (mode() == TaskMode::kNamingStepFile) errcde = kStepFileCancelled;
        },
    .end = end_directory_dialog,
    .other = default_dialog_message,
};

}  // namespace

MRESULT EXPENTRY DirectoryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return kv::dialogs::file_dialog_message(kDirectoryDialog, hwnd, msg, mp1, mp2);
}

void run_directory_dialog(HWND hwnd) { run_dialog(hwnd, DirectoryDlgProc, IDD_DIRECTORY); }

}  // namespace korvane
