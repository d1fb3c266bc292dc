// The form designer: File-New, the Form menu, painting field cells and the
// referential form number. Filled in with the designer; until then each
// command leaves the screen as it is.
#include "handlers.h"

namespace korvane {

MRESULT file_new(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT form_create(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT form_field(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT form_build(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT form_option(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT paint_field_cell(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT take_referential_number(HWND hwnd, USHORT /*chr*/) { return restore_cursor(hwnd); }
MRESULT end_referential_number(HWND hwnd) { return restore_cursor(hwnd); }

}  // namespace korvane
