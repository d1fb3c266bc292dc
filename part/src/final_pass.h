// The end of a generation run: the end of the structure part, the code of
// every form (loader, key entry boxes and lookups, file openers, sample
// handlers), the program body and the merge into <base>.c.
#pragma once

#include <os2.h>

#include <string>

namespace part {

// Runs the end of the run with the form file's slots read again from the
// first. Returns the reason when the program could not be written whole
// (empty when it was); the closing message has been shown either way.
std::string finish_run(HWND hwnd);

}  // namespace part
