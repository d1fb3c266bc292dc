// Oop-Syntax: the Syntax dialog over a loaded table and a form with fields.
#include "handlers.h"
#include "program_states.h"
#include "korvane/screen.h"
#include "steps/step_messages.h"
#include "steps/step_record.h"
#include "steps/syntax_entry.h"

namespace korvane {

MRESULT oop_syntax(HWND hwnd) {
  if (mode() == TaskMode::kFormList) return 0;
  // Statements go into the table in memory: without one nothing can be
  // written, whatever the mode.
  if (!steps::table_in_memory()) {
    Beep();
    open_oop_file_first(hwnd, true);
    return 0;
  }
  if (!form_with_fields_shown()) {
    open_a_form_next(hwnd);
    return 0;
  }
  steps::run_syntax_dialog(hwnd);
  return restore_cursor(hwnd);
}

}  // namespace korvane
