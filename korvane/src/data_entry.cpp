// Data entry on a form: search, browse, insert, update, delete, the
// related-form search and the index repair mode. Filled in with the
// record operations; until then each command leaves the form as it is.
#include "handlers.h"
#include "korvane/screen.h"

namespace korvane {

MRESULT search_record(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT update_record(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT insert_record(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT delete_record(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT browse_records(HWND hwnd, USHORT /*vkey*/) { return restore_cursor(hwnd); }
MRESULT related_form_search(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT clear_entry(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT open_selected_form(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT open_form_files(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT enter_repair_mode(HWND hwnd) { return restore_cursor(hwnd); }

// A relational form carries its own number in cells (0, 0) and (0, 1) and
// its referential form number in cells (23, 77) and (23, 78).
bool is_relational_form() {
  if (wbuf == nullptr) return false;
  return wbuf[0] != wbuf[23 * max_col + 77] || wbuf[1] != wbuf[23 * max_col + 78];
}

void reset_related_forms() {
  auto &program = state();
  for (char &form : program.related_forms) form = 32;  // none
  program.related_pos = 0;
  program.related_base = 0;
}

}  // namespace korvane
