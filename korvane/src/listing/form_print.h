// The form with its data as 24 printer lines.
#pragma once

#include <os2.h>

#include <string>

namespace korvane::listing {

// The text of the form in the cell buffers: rows 0 to 22 of 79 columns and
// row 23 of 76 (its referential form number is not printed), each line
// ended by a line feed and then a carriage return.
std::string form_print_text();

// Writes the form to the printer "PRN": NO_ERROR, or the code of the open,
// write or close that failed.
APIRET print_form();

// Prints the form; when the printer fails, sounds the alarm and shows
// "Disk I/O error." titled "PRN : " and the code. True when it printed.
bool print_form_or_report(HWND hwnd);

}  // namespace korvane::listing
