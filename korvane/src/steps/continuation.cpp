// Oop-Run, and continuing a waiting run: the right or middle mouse button,
// or Ctrl+R for a user without a mouse, carries on by the code of the
// statement the run waits on.
#include "entry/entry.h"
#include "program_states.h"
#include "korvane/screen.h"
#include "message_box.h"
#include "steps/interpreter.h"
#include "steps/step_messages.h"

namespace korvane::steps {
namespace {

void same_step(HWND hwnd) { run_from(hwnd, step_count < 1 ? 1 : step_count); }

// Whether continuing after the end of a run begins it again.
bool continues(int code) {
  switch (code) {
    case kForm:
    case kUpdate:
    case kSearchGet:
    case kInsert:
    case kDelete:
    case kHalt:
    case kLoad:
    case kFloat:
    case kDue:
    case kMoveStrcmp:
    case kToWith: return true;
    default: return code >= kPrinter && code <= kCommentText;
  }
}

MRESULT nothing_to_run(HWND hwnd) {
  if (form_with_fields_shown()) return home_cursor(hwnd);
  return 0;
}

}  // namespace
}  // namespace korvane::steps

namespace korvane {

MRESULT oop_run(HWND hwnd) {
  using namespace steps;
  if (mode() == TaskMode::kFormList) return 0;
  if (!table_in_memory()) {
    oop_file_not_open(hwnd);
    return home_cursor(hwnd);
  }
  start_run(hwnd);
  return 0;
}

// A waiting run goes on; after its end the button begins it again while a
// form is in data entry (not in the form list, the designer or the menus).
bool step_waits_for_click() {
  const steps::RunState &rs = steps::run_state();
  if (!rs.started || !steps::table_in_memory()) return false;
  return rs.running || (screen_mode_is(ScreenMode::kProtected) && mode() != TaskMode::kFormList);
}

MRESULT resume_step(HWND hwnd) {
  using namespace steps;
  RunState &rs = run_state();
  if (!rs.running) {
    // "Click-right-mouse-button to begin".
    if (rs.begin_prompt || continues(step_code)) start_run(hwnd);
    else nothing_to_run(hwnd);
    return 0;
  }
  switch (step_code) {
    case kForm: run_next(hwnd, step_count); break;
    case kSearchGet:
      if (rs.search_pending) {
        if (run_key_search(hwnd).flow == Flow::next) run_next(hwnd, step_count);
      } else if (entry_state().choice == RecordChoice::search) {
        same_step(hwnd);
      } else {
        run_next(hwnd, step_count);
      }
      break;
    case kInsert:
    case kUpdate:
    case kDelete:
      // A store the data-entry checks refused is tried again once the user
      // has corrected the form.
      if (rs.handover_pending) {
        if (run_store_command(hwnd, step_code).flow == Flow::next) run_next(hwnd, step_count);
      } else {
        run_next(hwnd, step_count);
      }
      break;
    case kHalt: start_run(hwnd); break;
    case kLoad:
    case kFloat:
    case kDue:
    case kMoveStrcmp:
    case kToWith: same_step(hwnd); break;
    default:
      if (step_code >= kPrinter && step_code <= kCommentText) run_next(hwnd, step_count);
      else nothing_to_run(hwnd);
      break;
  }
  return 0;
}

}  // namespace korvane
