// The Table menu and Oop-Open: choosing the step file, writing a fresh
// table into it, loading it (one table per run) and storing it back.
#include <cstdio>
#include <cstring>
#include <string>

#include "entry/entry.h"
#include "files/directory_dialog.h"
#include "handlers.h"
#include "program_states.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "korvane/status.h"
#include "korvane/table.h"
#include "kv/files.h"
#include "message_box.h"
#include "steps/step_messages.h"
#include "app_state.h"

namespace korvane {
namespace {

static_assert(static_cast<int>(PendingCommand::kTableLoad) == IDM_TABLE_LOAD);

// Set when Oop-Open created a new step file that still needs Table-Alloc.
constexpr bool &new_step_file = g_app.new_step_file;

void memory_failure(HWND hwnd) { message_box(hwnd, "Insufficent memory.", "Data table", MB_CANCEL | MB_ERROR); }

void disk_failure(HWND hwnd, int code) {
  const std::string title = std::string(errfunc) + std::to_string(code);
  message_box(hwnd, "Disk I/O error", title.c_str(), MB_OK | MB_ERROR);
}

// The step file the dialog named becomes the table's file.
void name_table_after(const char *step_file) {
  const std::size_t n = strnlen(step_file, sizeof tbl_name - 1);
  std::memcpy(tbl_name, step_file, n);
  tbl_name[n] = '\0';
}

// Bytes in the named file; -1 when it cannot be opened.
constexpr long kNoSize = -1;

long file_size(const char *name) {
  kv::files::File file;
  if (kv::files::open_existing(name, file.out()) != NO_ERROR) return kNoSize;
  ULONG end = 0;
  const APIRET rc = DosSetFilePtr(file.get(), 0, FILE_END, &end);
  return rc == NO_ERROR ? static_cast<long>(end) : kNoSize;
}

// A step file without even a table header has never been allocated.
bool unallocated(const char *name) {
  const long size = file_size(name);
  return size >= 0 && size < TBL_HEADER_BYTES;
}

// The Directory/Path dialog while naming the step file; true when it named a step
// file (created or opened), which then becomes the table's file name.
bool choose_step_file(HWND hwnd) {
  auto &st = file_dialog_state();
  char before[sizeof st.step_file];
  std::memcpy(before, st.step_file, sizeof before);
  st.step_file[0] = '\0';
  run_directory_dialog(hwnd);
  if (st.step_file[0] == '\0') {
    std::memcpy(st.step_file, before, sizeof before);
    return false;
  }
  name_table_after(st.step_file);
  return true;
}

// A form on the screen has its number in cell (0, 0); buffers that never
// held a form are blank or zero there.
bool form_in_buffers() { return wbuf != nullptr && buf(0, 0) != ' ' && buf(0, 0) != '\0'; }

bool tree_buffers(HWND hwnd) {
  if (initTree() != KV_NO_MEMORY) return true;
  memory_failure(hwnd);
  return false;
}

MRESULT load_table(HWND hwnd) {
  if (tbl_loaded) return home_cursor(hwnd);
  if (tbl_name[0] == '\0' && file_dialog_state().step_file[0] != '\0') name_table_after(file_dialog_state().step_file);
  // A file that was created but never allocated holds no table yet.
  if (tbl_name[0] != '\0' && unallocated(tbl_name)) {
    open_oop_file_first(hwnd, true);
    return restore_cursor(hwnd);
  }
  const int rc = tbl_load(hwnd);
  if (rc == TBL_NO_MEMORY) {
    memory_failure(hwnd);
    return restore_cursor(hwnd);
  }
  if (rc == TBL_NOT_OPENED) {
    open_oop_file_first(hwnd, true);
    return restore_cursor(hwnd);
  }
  if (rc != 0) {
    disk_failure(hwnd, rc);
    // Out of the step file's naming, so that the next Oop-Open asks for a
    // file instead of loading the damaged one again.
    set_mode(form_in_buffers() ? TaskMode::kReady : TaskMode::kNoFormFile);
    return restore_cursor(hwnd);
  }
  if (pending_is(PendingCommand::kTableLoad)) set_pending(PendingCommand::kNone);
  if (!tree_buffers(hwnd)) return restore_cursor(hwnd);
  if (form_in_buffers()) {
    init_pair(CLR_BLUE, CLR_BLACK);
    mvaddstr(hwnd, ROW_MESSAGE, 0, "<Ctrl F1>Search <F2>Index listing <F3>Update <F4>Insert <F7>Delete <F9>Repair");
    set_mode(TaskMode::kReady);
    Beep();
    return home_cursor(hwnd);
  }
  open_a_form_next(hwnd);
  return restore_cursor(hwnd);
}

}  // namespace

MRESULT table_alloc(HWND hwnd) {
  if (tbl_loaded) return home_cursor(hwnd);
  set_mode(TaskMode::kNamingStepFile);
  if (!tree_buffers(hwnd)) return restore_cursor(hwnd);
  const bool just_created = new_step_file && state().last_command == IDM_OOP_OPEN;
  new_step_file = false;
  if (!just_created) {
    if (!choose_step_file(hwnd)) {
      set_mode(TaskMode::kNoFormFile);
      return home_cursor(hwnd);
    }
    if (!unallocated(tbl_name)) return load_table(hwnd);
  }
  if (tbl_handle != 0) DosClose(tbl_handle);
  tbl_handle = 0;
  ULONG action = 0;
  if (DosOpen(tbl_name, &tbl_handle, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR) {
    tbl_handle = 0;
    std::snprintf(errfunc, ERRFUNC_SIZE, "%s", "tbl_alloc() : ");
    disk_failure(hwnd, KV_TABLE_IO_ERROR);
    return restore_cursor(hwnd);
  }
  const int rc = tbl_alloc(hwnd, TBL_GROUPS, TBL_PER_GROUP);
  if (tbl_handle != 0) DosClose(tbl_handle);
  tbl_handle = 0;
  if (rc == TBL_ALLOC_NO_MEMORY) {
    memory_failure(hwnd);
  } else if (rc != 0) {
    disk_failure(hwnd, rc);
  } else {
    message_box(hwnd, "Point-and-click menu: Table-Load.", "Next....", MB_OK | MB_INFORMATION);
  }
  return restore_cursor(hwnd);
}

MRESULT table_load(HWND hwnd) { return load_table(hwnd); }

MRESULT table_store(HWND hwnd) {
  if (!tbl_loaded) {
    oop_file_not_open(hwnd);
    return restore_cursor(hwnd);
  }
  const int rc = tbl_store(hwnd);
  // The progress count was written over the start of the key help line.
  if (mode() == TaskMode::kReady && form_in_buffers()) entry::key_help_line(hwnd);
  if (rc != 0) disk_failure(hwnd, rc);
  return restore_cursor(hwnd);
}

MRESULT table_option(HWND hwnd) {
  if (form_with_fields_shown()) return home_cursor(hwnd);
  return 0;
}

MRESULT oop_open(HWND hwnd) {
  if (mode() == TaskMode::kFormList || tbl_loaded) return restore_cursor(hwnd);
  if (mode() == TaskMode::kNamingStepFile) return load_table(hwnd);
  set_mode(TaskMode::kNamingStepFile);
  const bool chosen = choose_step_file(hwnd);
  new_step_file = chosen && unallocated(tbl_name);
  if (!chosen || new_step_file) {
    open_oop_file_first(hwnd, false);
    return restore_cursor(hwnd);
  }
  return load_table(hwnd);
}

}  // namespace korvane
