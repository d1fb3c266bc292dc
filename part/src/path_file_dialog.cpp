// Create (112), Open (113) and Save As (116) of the Path/File dialog.
#include "path_file_dialog.h"

#include <array>
#include <string>

#include "generator.h"
#include "korvane/forms.h"
#include "korvane/screen.h"
#include "korvane/table.h"
#include "kv/dialogs/dialog_support.h"
#include "kv/dialogs/directory_commands.h"
#include "kv/dialogs/file_dialog.h"
#include "messages.h"
#include "part_app.h"
#include "run_files.h"
#include "scan_form.h"
#include "writers.h"

namespace part {

using namespace kv::dialogs;

namespace {

// The entry field holds up to 31 characters.
constexpr std::size_t kPathChars = 31;

const char kOpenTableFirst[] = "Open and alloc .TBL file first.";
const char kPointAndClickOpen[] = "Point-and-click File-Open.";

bool is_table(std::string_view ext) { return ext == "tbl" || ext == "TBL"; }
bool is_form(std::string_view ext) { return ext == "frm" || ext == "FRM"; }

void memory_message(HWND dlg) {
  Beep();
  message_box(dlg, "Insufficent memory.", "Data table", MB_CANCEL | MB_ERROR);
}

// Runs scan_form over the form file from its first slot; the Headers
// dialog follows when a form is found.
ScanResult start_run(HWND dlg) {
  auto &g = gen();
  // A new run: the header comes again before its first structure, and no
  // declaration of an earlier run is pending.
  g.header_pending = true;
  g.current_member = g.last_declared = g.declaring_form = 0;
  g.last_kind = g.selected = Kind::none;
  g.pending_class = 0;
  g.names_changed = false;
  g.run_finished = false;
  g.run_failure.clear();
  failed_writes().clear();
  g.status = PathStatus::done;
  FPT = 0;
  g.phase = GenPhase::members;
  note_output_start();
  return scan_form(dialog_caller(dlg), open_form_file(), dlg, true);
}

// The table is ready: the progress counter cleared, the next step named.
bool table_ready(HWND dlg) {
  gen().table_open = true;
  gen().capacity = tbl_list != nullptr ? static_cast<int>(tbl_list->count) : 0;
  init_pair(CLR_WHITE, CLR_PALEGRAY);
  // The counter tbl_alloc drew starts at column 0.
  mvaddstr(dialog_caller(dlg), 26, 0, "     ");
  Beep();
  message_box(dlg, "Open Forms file now.", "Point-and-click 'File-Open'.", MB_OK | MB_INFORMATION);
  return true;
}

// Creates the file (or opens it, should it have appeared); 0 after telling
// that it cannot be.
HFILE create_file(HWND dlg, const std::string &path) {
  HFILE h = 0;
  ULONG action = 0;
  if (DosOpen(path.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR) {
    message_box(dlg, path.c_str(), "Error: create failed on...", MB_OK | MB_ERROR);
    gen().status = PathStatus::failed;
    return 0;
  }
  return h;
}

// A new table file: created and allocated with 10 by 10 elements.
bool create_table(HWND dlg, const std::string &path) {
  auto &g = gen();
  if (g.table_open) return true;
  const HFILE h = create_file(dlg, path);
  if (h == 0) return false;
  if (!put_text(tbl_name, sizeof tbl_name, path)) {
    DosClose(h);
    return false;
  }
  tbl_handle = h;
  const int rc = tbl_alloc(dialog_caller(dlg), TBL_GROUPS, TBL_PER_GROUP);
  if (rc == TBL_ALLOC_NO_MEMORY) {
    memory_message(dlg);
    g.status = PathStatus::failed;
    return false;
  }
  if (rc != 0) {
    message_box(dlg, "Disk I/O error", path.c_str(), MB_OK | MB_ERROR);
    return false;
  }
  // tbl_alloc leaves the fresh table in memory: the member store.
  g.table_file = path;
  return table_ready(dlg);
}

// An existing table file: loaded, unless a table is open already.
bool load_table(HWND dlg, const std::string &path) {
  auto &g = gen();
  if (g.table_open) return true;
  if (!put_text(tbl_name, sizeof tbl_name, path)) return false;
  g.table_file = path;
  const int rc = tbl_load(dialog_caller(dlg));
  if (rc == TBL_NOT_OPENED) {
    message_box(dlg, path.c_str(), "File is not exist, create now.", MB_OK | MB_ERROR);
    return false;
  }
  if (rc == TBL_NO_MEMORY) {
    memory_message(dlg);
    return false;
  }
  if (rc != 0) {
    message_box(dlg, "Disk I/O error", path.c_str(), MB_OK | MB_ERROR);
    return false;
  }
  return table_ready(dlg);
}

// An existing form file: its output file is named and the run starts.
bool open_forms(HWND dlg, const std::string &path) {
  auto &g = gen();
  if (!g.table_open) {
    Beep();
    message_box(dlg, kOpenTableFirst, kPointAndClickOpen, MB_ENTER | MB_INFORMATION);
    return false;
  }
  // The program's form loaders copy this path into fmname.
  if (path.size() >= sizeof fmname) {
    Beep();
    message_box(dlg, path.c_str(), "Path too long for a generated program.", MB_OK | MB_ERROR);
    return false;
  }
  if (const std::string problem = form_file_problem(path); !problem.empty()) {
    Beep();
    message_box(dlg, problem.c_str(), "Error: Open failed on...", MB_OK | MB_ERROR);
    return false;
  }
  g.form_file = path;
  g.out_file = with_first_dot_extension(path, "c");
  const ScanResult result = start_run(dlg);
  // After a failed output open the dialog stays for the output's new name.
  if (result == ScanResult::output_failed) return false;
  if (result == ScanResult::no_form)
    message_box(dlg, path.c_str(), "No form in the form file.", MB_OK | MB_INFORMATION);
  g.status = PathStatus::done;
  Beep();
  return true;
}

bool create_other(HWND dlg, const std::string &path) {
  const HFILE h = create_file(dlg, path);
  if (h == 0) return false;
  DosClose(h);
  Beep();
  message_box(dlg, path.c_str(), "File is created.", MB_OK | MB_INFORMATION);
  gen().status = PathStatus::done;
  Beep();
  return true;
}

// After a failed output open: the entry text, as typed, is the new base of
// the output file and the form file is read again.
bool redirect_output(HWND dlg) {
  auto &g = gen();
  g.path_file = entry_text(dlg, kPathChars);
  g.out_file = with_first_dot_extension(g.path_file, "c");
  return start_run(dlg) != ScanResult::output_failed;
}

// Create, Open and Save As; true when the dialog ends.
bool file_command(HWND dlg, USHORT button) {
  auto &g = gen();
  if (g.status == PathStatus::output_failed) return redirect_output(dlg);
  g.status = PathStatus::busy;
  const std::string text = entry_text(dlg, kPathChars);
  if (text.empty()) {
    message_box(dlg, "Enter file name now.", "Missing:", MB_OK | MB_ERROR);
    return false;
  }
  const auto path = path_from_entry(dlg, text, MB_OK);
  if (!path || path->size() > kNameChars) return false;
  g.path_file = *path;
  if (button == IDB_PANELPATHFILE_SAVE_AS) {
    Beep();
    return true;
  }
  const std::string_view ext = last_extension(*path);
  // One table file serves a run: a second one is neither asked about nor
  // made, and the user is told so.
  if (is_table(ext) && g.table_open && !file_exists(path->c_str())) {
    Beep();
    message_box(dlg, g.table_file.c_str(), "A table file is open already: no other is created.",
                MB_OK | MB_INFORMATION);
    g.status = PathStatus::done;
    return true;
  }
  if (!file_exists(path->c_str())) {
    if (button == DID_OPEN) {
      Beep();
      if (message_box(dlg, path->c_str(), "File does not exist.  Create now ?", MB_YESNO | MB_QUERY) != MBID_YES)
        return false;
    }
    return is_table(ext) ? create_table(dlg, *path) : create_other(dlg, *path);
  }
  if (is_table(ext)) return load_table(dlg, *path);
  if (is_form(ext)) return open_forms(dlg, *path);
  g.status = PathStatus::done;
  Beep();
  return true;
}

const FileDialog kPathFileDialogProc = {
    .init =
        [](HWND dlg, MPARAM create_params) {
          panel_init(dlg, create_params);
          return true;
        },
    .opened = nullptr,
    .file_button = file_command,
    .own_button = IDB_PANELPATHFILE_SAVE_AS,
    .cancelled = nullptr,
    .end = end_dialog,
    .other = panel_default,
};

}  // namespace

std::string_view last_extension(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\:");
  const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
  const std::size_t dot = path.find('.', start);
  return dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
}

MRESULT EXPENTRY PanelPATHFILEDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return file_dialog_message(kPathFileDialogProc, hwnd, msg, mp1, mp2);
}

namespace {

using kv::res::kPushButton;
using kv::res::kStatic;

const auto kItems = [] {
  std::array<kv::res::DialogItem, kDirectoryItems + 2> items{};
  const auto shared = directory_items("Path/File :");
  for (std::size_t i = 0; i < shared.size(); ++i) items[i] = shared[i];
  items[kDirectoryItems] = {kStatic, IDT_PANELPATHFILE_SAVE, "Save", 4 * 54, 8 * 4, 4 * 9, 8, DT_LEFT};
  items[kDirectoryItems + 1] = {kPushButton, IDB_PANELPATHFILE_SAVE_AS, "Save As", 4 * 52, 8 * 1, 4 * 11, 8,
                                WS_TABSTOP};
  return items;
}();

const kv::res::Dialog kPathFileDialog = {ID_PANELPATHFILE, "Path/File", 285, 85, kItems};

}  // namespace

const kv::res::Dialog &path_file_dialog_template() { return kPathFileDialog; }

void run_path_file_dialog(HWND hwnd) { run_panel(hwnd, PanelPATHFILEDlgProc, ID_PANELPATHFILE); }

}  // namespace part
