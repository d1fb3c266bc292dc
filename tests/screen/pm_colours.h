// The desktop colours (0xRRGGBB) of the default colour table's indexes, as
// a person sees them; tests compare the cells they read back with these.
#pragma once

#include <os2.h>

namespace pm_colours {

inline unsigned rgb(long colour_index) {
  switch (colour_index) {
    case CLR_WHITE: return 0xFFFFFF;
    case CLR_BLACK: return 0x000000;
    case CLR_BLUE: return 0x0000FF;
    case CLR_RED: return 0xFF0000;
    case CLR_PINK: return 0xFF00FF;
    case CLR_GREEN: return 0x00FF00;
    case CLR_CYAN: return 0x00FFFF;
    case CLR_YELLOW: return 0xFFFF00;
    case CLR_DARKBLUE: return 0x000080;
    case CLR_DARKCYAN: return 0x008080;
    default: return 0xFFFFFFFFu;  // not used by the screen
  }
}

}  // namespace pm_colours
