// The hints the step-program commands share when the table or the form they
// need is not there yet.
#pragma once

#include <os2.h>

namespace korvane {

// "Open the .OOP file first."; with repeat_load a left click then repeats
// Table-Load.
void open_oop_file_first(HWND hwnd, bool repeat_load);
// "OOP file is not open yet." (no table loaded).
void oop_file_not_open(HWND hwnd);
// "Next....": a form with field cells is needed; no form file stays in use.
void open_a_form_next(HWND hwnd);
// A form with field cells is on the screen.
bool form_with_fields_shown();

}  // namespace korvane
