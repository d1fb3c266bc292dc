// How korvane tells a failed library call: a beep and "Disk I/O error."
// titled with the routine's name text and its code. Data entry, the index
// listing and the designer all tell it this one way.
#pragma once

#include <os2.h>

#include <string>
#include <string_view>

namespace korvane {

// A routine's name text followed by the decimal code: "rdIDXhd() : -5".
std::string code_title(std::string_view where, int code);

// Beep and "Disk I/O error." (or without the full stop, where the message
// has always had none) titled code_title(where, code).
void disk_error(HWND hwnd, std::string_view where, int code, bool full_stop = true);

}  // namespace korvane
