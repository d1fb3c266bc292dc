// The parts of the client window procedure, one file each.
#pragma once

#include <os2.h>

namespace part {

MRESULT on_create(HWND hwnd);            // window_events.cpp: the cell font
MRESULT on_size(HWND hwnd, MPARAM mp2);  // the cell buffers and the cursor
MRESULT on_paint(HWND hwnd);             // paint.cpp: the splash, then the grid
MRESULT on_char(HWND hwnd);              // keys.cpp: the keys of the grid

}  // namespace part
