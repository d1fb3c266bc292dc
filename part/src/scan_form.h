// Reading the next non-empty form of the form file into wbuf and building
// its member list.
#pragma once

#include <korvane/status_codes.h>
#include <os2.h>

#include <string>

namespace part {

enum class ScanResult {
  ok = 0,                                 // a form was read
  no_form = 1,                            // no form was left: FPT is 30720
  too_many_members = -1,                  // the form has more fields than the member store holds
  output_failed = KV_OUTPUT_OPEN_FAILED,  // the output file cannot be opened
  cut_short = -2,                         // the form file ends inside a form (cut_short_text tells which)
};

// What a cut_short result reports: the form and the form file.
std::string cut_short_text();

// Why `form_file` (an OS/2 path) cannot be read as a form file, empty when
// it can: not there, not a plain file (a directory, a pipe), not readable.
std::string form_file_problem(const std::string &form_file);

// Reads the form file `form` (closed on return) from FPT on, skipping empty
// slots. With `open_headers` the Path/File dialog `path_dialog` is
// dismissed and the Headers dialog runs.
ScanResult scan_form(HWND hwnd, HFILE form, HWND path_dialog, bool open_headers);

// Opens the form file for scan_form; 0 when it cannot be opened.
HFILE open_form_file();

// True once the run has passed the last form.
bool run_is_over();

}  // namespace part
