// The printer of a run: "PRN", opened by PRINTER and kept open until the
// run ends, so that every statement of the run writes to the same page.
#pragma once

#include <os2.h>

#include <string_view>

namespace korvane::steps {

// Opens the printer unless it is open: NO_ERROR or the open's code.
APIRET open_printer();
// Writes the bytes, opening the printer first when needed.
APIRET print_bytes(std::string_view bytes);
void close_printer();

}  // namespace korvane::steps
