// Deleting the shown record (F7) and clearing the fields (Delete).
#include "entry/entry.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"

namespace korvane::entry {

// Runs once delete_record has had the record shown again. The data file handle is closed and
// forgotten before do_Delete runs, and a negative result ends the command before any running step
// can go on.
MRESULT finish_delete(HWND hwnd) {
  close_data_file();
  if (const int rc = do_Delete(hwnd, cur_row, cur_col); rc < 0) {
    library_error(hwnd, rc);
    return restore_cursor(hwnd);
  }
  home_cursor(hwnd);
  // A running DELETE step is done: the program goes on.
  if (step_code == steps::kDelete) return step_go_on(hwnd);
  return 0;
}

void empty_fields(HWND hwnd) {
  if (mode() == TaskMode::kReady) key_help_line(hwnd);
  WinShowCursor(hwnd, FALSE);
  del_lne(hwnd);
  WinShowCursor(hwnd, TRUE);
}

}  // namespace korvane::entry

namespace korvane {

// Deletes nothing itself: it marks kDelete as pending, opens the base form and shows the record
// again, leaving the removal to finish_delete.
MRESULT delete_record(HWND hwnd) {
  using namespace entry;
  // The range test comes first, so RDBMS is not indexed with a cur_index outside its slots.
  const bool found = cur_index >= 0 && cur_index < _NFILE && RDBMS[cur_index].fndfg == 1;
  if (!found) {
    find_key_first(hwnd);
    return restore_cursor(hwnd);
  }
  // These repair states must be tested before in_repair_mode() below, which drops the key in every
  // other repair state.
  if (mode_is_any({TaskMode::kRepairLookUp, TaskMode::kRepairLastKey, TaskMode::kRepairDeleteKey,
                   TaskMode::kRepairStrayShown})) {
    set_mode(TaskMode::kRepairDeleteKey);
    set_pending(PendingCommand::kDelete);
    return repair_key(hwnd, VK_F7);
  }
  if (in_repair_mode()) return restore_cursor(hwnd);
  if (records_flag == 0) return home_cursor(hwnd);
  if (cur_form >= 0 && cur_form < MXFILS && CurDat[cur_form].Flag == 'C') {
    assign_form_file_first(hwnd);
    return restore_cursor(hwnd);
  }
  set_pending(PendingCommand::kDelete);
  WinShowCursor(hwnd, FALSE);
  // The record is deleted through the base form, whose keys lead to it.
  const int ref = reference_number();
  if (ref < 1 || ref > MXFILS) {
    find_key_first(hwnd);
    return restore_cursor(hwnd);
  }
  // Form numbers count from 1 and form indexes from 0: number 3 selects cur_form 2.
  cur_form = ref - 1;
  if (!read_form(hwnd, cur_form)) return restore_cursor(hwnd);
  if (const int rc = do_Open(hwnd); rc < 0) {
    library_error(hwnd, rc);
    return restore_cursor(hwnd);
  }
  ISAM &cursor = RDBMS[cur_index];
  mark_last_record(hwnd, cursor);
  return show_and_continue(hwnd);
}

MRESULT clear_entry(HWND hwnd) {
  using namespace entry;
  if (step_code == steps::kLoad || step_code == steps::kFloat || step_code == steps::kSearchGet)
    return restore_cursor(hwnd);
  // During an INSERT or DELETE step only the fields are emptied; the search state and head line
  // stay.
  if (step_code != steps::kInsert && step_code != steps::kDelete) {
    // browse_records requires kSearch, so after this the browse keys just send the cursor home,
    // while related_form_search accepts kCleared too.
    if (pending_is(PendingCommand::kSearch)) set_pending(PendingCommand::kCleared);
    if (related().marker == PendingCommand::kSearch || related().marker == PendingCommand::kRelatedSearch)
      related().step = -1;
    clrhdln(hwnd);
  }
  empty_fields(hwnd);
  return 0;
}

}  // namespace korvane
