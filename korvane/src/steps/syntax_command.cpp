// Oop-Syntax: the Syntax dialog over a loaded table and a form with fields.
#include "handlers.h"
#include "korvane/cells.h"
#include "korvane/screen.h"
#include "message_box.h"
#include "steps/step_record.h"
#include "steps/syntax_entry.h"

namespace korvane {
namespace steps {

bool form_has_fields() {
  if (wbuf == nullptr) return false;
  for (int cell = 0; cell < KV_CELLS; ++cell)
    if (is_field_code(static_cast<unsigned char>(wbuf[cell]))) return true;
  return false;
}

MRESULT table_first(HWND hwnd) {
  Beep();
  message_box(hwnd, "Point-and-click menu: Table-Alloc.", "Open the .OOP file first.", MB_OK | MB_INFORMATION);
  AUTO = IDM_TABLE_LOAD;
  return 0;
}

MRESULT form_first(HWND hwnd) {
  message_box(hwnd, "Point-and-click menu: File-Form.", "Next....", MB_OK | MB_INFORMATION);
  task_mode = kNoFormFile;
  return 0;
}

}  // namespace steps

MRESULT oop_syntax(HWND hwnd) {
  using namespace steps;
  if (task_mode == kFormList) return 0;
  // Statements go into the table in memory: without one nothing can be
  // written, whatever the mode.
  if (!table_in_memory()) return table_first(hwnd);
  if (!form_has_fields()) return form_first(hwnd);
  run_syntax_dialog(hwnd);
  return restore_cursor(hwnd);
}

}  // namespace korvane
