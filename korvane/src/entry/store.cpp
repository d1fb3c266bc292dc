// Storing the form's data: a new record (F4) or the shown one again (F3).
#include "entry/entry.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"

namespace korvane::entry {
namespace {

MRESULT store(HWND hwnd, bool update) {
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, 24, 24, 44, 79);
  if (const int rc = check_entries(hwnd); rc < 0) {
    store_failure(hwnd, rc);
    return restore_cursor(hwnd);
  }
  mark_blank_fields();
  justify_fields(hwnd);
  if (step_code == kStepUpdate || update) {
    const long recno = cur_index >= 0 && cur_index < _NFILE ? RDBMS[cur_index].SaveKey : -1;
    if (const int rc = do_Update(recno); rc != 0) {
      disk_error(hwnd, "do_Update() : ", rc, false);
      return restore_cursor(hwnd);
    }
    Beep();
    home_cursor(hwnd);
    // A running UPDATE step is done: the program goes on.
    if (step_code == kStepUpdate) return step_go_on(hwnd);
    return 0;
  }
  if (step_code == kStepDelete) return delete_record(hwnd);

  AUTO = VK_F4;
  if (const int rc = do_Add(hwnd, cur_row, cur_col); rc < 0) {
    store_failure(hwnd, rc);
    return restore_cursor(hwnd);
  }
  WinShowCursor(hwnd, TRUE);
  if (!is_relational_form()) {
    home_cursor(hwnd);
    // The set is complete: a running INSERT step is done.
    if (step_code == kStepInsert) return step_go_on(hwnd);
    return 0;
  }
  if (const int rc = rdDBFhd(); rc != 0) {
    disk_error(hwnd, "rdDBFhd() : ", rc, false);
    return restore_cursor(hwnd);
  }
  close_data_file();
  if (step_code == kStepInsert) {
    // The next form of the set waits for its data and the mouse button.
    put_text(hwnd, 24, 44, "Click-right-mouse-botton to continue", CLR_WHITE, CLR_BLACK);
    Beep();
  }
  return home_cursor(hwnd);
}

}  // namespace
}  // namespace korvane::entry

namespace korvane {

MRESULT update_record(HWND hwnd) {
  using namespace entry;
  if (in_repair_mode()) {
    if (task_mode != 8) return restore_cursor(hwnd);
    task_mode = 9;  // Patch .DBF, or the pending Insert goes on
    return repair_key(hwnd, VK_F3);
  }
  if (records_flag != 1) return restore_cursor(hwnd);
  if (cur_index < 0 || cur_index >= _NFILE || RDBMS[cur_index].fndfg != 1) {
    find_key_first(hwnd);
    return restore_cursor(hwnd);
  }
  return store(hwnd, true);
}

MRESULT insert_record(HWND hwnd) {
  using namespace entry;
  if (in_repair_mode()) {
    switch (task_mode) {
      case 7:
      case 11: task_mode = 11; break;
      case 6:
      case 9:
      case 10: task_mode = 10; break;
      default: return restore_cursor(hwnd);
    }
    AUTO = VK_F4;
    return repair_key(hwnd, VK_F4);
  }
  return store(hwnd, false);
}

}  // namespace korvane
