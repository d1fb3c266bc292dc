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
  const int checked = check_entries(hwnd);
  // The check is over: its "Scanning, please wait..." goes.
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, 24, 24, 56, 79);
  if (checked < 0) {
    store_failure(hwnd, checked);
    return restore_cursor(hwnd);
  }
  mark_blank_fields();
  justify_fields(hwnd);
  if (step_code == steps::kUpdate || update) {
    const long recno = cur_index >= 0 && cur_index < _NFILE ? RDBMS[cur_index].SaveKey : KV_FAILED;
    if (const int rc = do_Update(recno); rc != 0) {
      disk_error(hwnd, "do_Update() : ", rc, false);
      return restore_cursor(hwnd);
    }
    Beep();
    home_cursor(hwnd);
    // A running UPDATE step is done: the program goes on.
    if (step_code == steps::kUpdate) return step_go_on(hwnd);
    return 0;
  }
  if (step_code == steps::kDelete) return delete_record(hwnd);

  set_pending(PendingCommand::kInsert);
  if (const int rc = do_Add(hwnd, cur_row, cur_col); rc < 0) {
    // Refused or failed: nothing is being inserted any more.
    init_pair(CLR_WHITE, CLR_BLACK);
    fill_area(hwnd, 24, 24, 67, 79);
    store_failure(hwnd, rc);
    return restore_cursor(hwnd);
  }
  WinShowCursor(hwnd, TRUE);
  if (!is_relational_form()) {
    home_cursor(hwnd);
    // The set is complete: a running INSERT step is done.
    if (step_code == steps::kInsert) return step_go_on(hwnd);
    return 0;
  }
  if (const int rc = rdDBFhd(); rc != 0) {
    disk_error(hwnd, "rdDBFhd() : ", rc, false);
    return restore_cursor(hwnd);
  }
  close_data_file();
  if (step_code == steps::kInsert) {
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
    // After Insert .DBF, F3 writes the record of the next related form;
    // in the other repair states it patches the shown record in place.
    if (mode() != TaskMode::kRepairInsertDbf) set_pending(PendingCommand::kPatch);
    set_mode(TaskMode::kRepairPatchDbf);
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
    switch (mode()) {
      case TaskMode::kRepairLastKey:
      case TaskMode::kRepairInsertKey: set_mode(TaskMode::kRepairInsertKey); break;
      case TaskMode::kRepairLookUp:
      case TaskMode::kRepairPatchDbf:
      case TaskMode::kRepairPrepareInsertKey: set_mode(TaskMode::kRepairPrepareInsertKey); break;
      default: return restore_cursor(hwnd);
    }
    set_pending(PendingCommand::kInsert);
    return repair_key(hwnd, VK_F4);
  }
  return store(hwnd, false);
}

}  // namespace korvane
