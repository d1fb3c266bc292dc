// Step programs: the Syntax dialog, the run and the right-click that
// resumes a waiting step. Filled in with the interpreter; until then each
// command leaves the screen as it is.
#include "handlers.h"

namespace korvane {

MRESULT oop_syntax(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT oop_run(HWND hwnd) { return restore_cursor(hwnd); }
bool step_waits_for_click() { return false; }
MRESULT resume_step(HWND hwnd) { return restore_cursor(hwnd); }

}  // namespace korvane
