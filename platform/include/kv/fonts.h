// The font inventory of our display device, for hosts that fit it to what
// they exercise: GpiQueryFonts and GpiCreateLogFont answer from it.
#pragma once

#include <os2.h>

#include <vector>

namespace kv::gpi {

// Replaces the inventory; takes effect for the next query.
void set_fonts(std::vector<FONTMETRICS> inventory);
// Puts the device's own inventory back.
void reset_fonts();
// The metrics of a bitmap font of the device (one character per cell); lMatch is 0.
FONTMETRICS make_font(const char *face, int points, bool fixed);

}  // namespace kv::gpi
