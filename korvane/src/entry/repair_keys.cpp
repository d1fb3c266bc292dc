// F9 and the keys of the repair mode: each calls the repair routine in the
// state its key selected, then shows the routine's result.
#include "entry/entry.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "repair/repair.h"

namespace korvane::entry {

MRESULT repair_key(HWND hwnd, USHORT vkey) {
  const TaskMode state_before = mode();
  const int rc = repair::repair_index(hwnd, cur_index);
  if (rc == KV_REPAIR_NOTHING_FOUND) {
    find_key_first(hwnd);
    return restore_cursor(hwnd);
  }
  if (rc == KV_REPAIR_KEY_NOT_FOUND) {
    key_not_found(hwnd);
    return restore_cursor(hwnd);
  }
  if (rc == KV_REPAIR_DUPLICATE_KEY ||
      (rc < 0 && (state_before == TaskMode::kRepairInsertDbf || state_before == TaskMode::kRepairPatchDbf))) {
    store_failure(hwnd, rc);
    return restore_cursor(hwnd);
  }
  if (rc < 0) {
    library_error(hwnd, rc, false);
    return restore_cursor(hwnd);
  }
  Beep();
  WinShowCursor(hwnd, TRUE);
  if (vkey == VK_END) {
    empty_fields(hwnd);
    return 0;
  }
  return home_cursor(hwnd);
}

}  // namespace korvane::entry

namespace korvane {

MRESULT enter_repair_mode(HWND hwnd) {
  using namespace entry;
  set_mode(TaskMode::kRepairLookUp);
  set_pending(PendingCommand::kRepair);
  init_pair(CLR_BLACK, CLR_PINK);
  fill_area(hwnd, 25, 26, 0, 79);
  put_text(hwnd, 25, 25, "<F9>Repair index system mode|<Esc>Quit|<F7>Delete index", CLR_BLACK, CLR_PINK);
  put_text(hwnd, 26, 14, "<F1>Search|<End>Last|<F4>Insert index|<Insert> .DBF|<F3>Patch .DBF", CLR_BLACK, CLR_PINK);
  return repair_key(hwnd, VK_F9);
}

void leave_repair_mode(HWND hwnd) {
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, 24, 26, 0, 79);
  entry::key_help_line(hwnd);  // the clock comes back as the cursor goes home
}

}  // namespace korvane
