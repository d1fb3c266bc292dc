// The form file as the Directory/Path dialog creates it and the form list
// that File-Open and Form-Option draw from it.
#pragma once

#include <os2.h>

#include <string>
#include <string_view>

namespace korvane {

// An empty form file (32640 bytes, 17 slots of 1920): in slots 1 to 16 the
// form number ("1 " to "16"), a blank, TABs from byte 3 on and blanks for the
// rest; slot 17 starts with four zero bytes. The TABs run over 2 + the length
// of the file's name + 1 bytes, and always over bytes 3 to 15, the cells that
// tell a form without files, but never past the row's last cell.
std::string empty_form_file_image(std::string_view form_file_name);

// Creates the empty form file `name`: 0, -1 (open failed; the name is
// deleted), -2 (seek error), -3 (lock or unlock failed), -4 (write error).
int create_form_file(const char *name);

}  // namespace korvane
