// Step programs: the Table and Oop menus and the right-click that resumes
// a waiting step. Filled in with the step programs; until then each
// command leaves the screen as it is.
#include "handlers.h"

namespace korvane {

MRESULT table_alloc(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT table_load(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT table_store(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT table_option(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT oop_open(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT oop_source(HWND hwnd) { return restore_cursor(hwnd); }

}  // namespace korvane
