// The form with its data as 24 printer lines.
#pragma once

#include <string>

namespace korvane::listing {

// The text of the form in the cell buffers: rows 0 to 22 of 79 columns and
// row 23 of 76 (its referential form number is not printed), each line
// ended by a line feed and then a carriage return.
std::string form_print_text();

// Writes the form to the printer "PRN". Nothing is reported: a printer that
// cannot be opened or written loses the page.
void print_form();

}  // namespace korvane::listing
