// Reading the next non-empty form of the form file into wbuf and building
// its member list.
#pragma once

#include <os2.h>

namespace part {

enum class ScanResult {
  ok = 0,                 // a form was read
  no_form = 1,            // no form was left: FPT is 30720
  too_many_members = -1,  // the form has more fields than the member store holds
  output_failed = -88,    // the output file cannot be opened
};

// Reads the form file `form` (closed on return) from FPT on, skipping empty
// slots. With `open_headers` the Path/File dialog `path_dialog` is
// dismissed and the Headers dialog runs.
ScanResult scan_form(HWND hwnd, HFILE form, HWND path_dialog, bool open_headers);

// Opens the form file for scan_form; 0 when it cannot be opened.
HFILE open_form_file();

// True once the run has passed the last form.
bool run_is_over();

}  // namespace part
