// The form file as the Directory/Path dialog creates it and the form list
// that File-Open and Form-Option draw from it.
#pragma once

#include <os2.h>

#include <string>
#include <string_view>

#include "kv/form_tools.h"

namespace korvane {

// The empty form file is the runtime's (see kv/form_tools.h).
using kv::forms::empty_form_file_image;

// Creates the empty form file `name`: 0, -1 (open failed; the name is
// deleted), -2 (seek error), -3 (lock or unlock failed), -4 (write error).
int create_form_file(const char *name);

// Whether the file that opens under `name` holds forms (see
// kv::forms::looks_like_form_file); false too when it cannot be read.
bool is_form_file(const char *name);

}  // namespace korvane
