// The font inventory: the public bitmap fonts of our display device.
// Every font draws one character per cell, so all share the cell metrics.
#pragma once

#include <os2.h>

#include <vector>

namespace kv::gpi {

const std::vector<FONTMETRICS>& fonts();
void set_fonts(std::vector<FONTMETRICS> inventory);  // tests replace the inventory
FONTMETRICS make_font(const char* face, int points, bool fixed);
const FONTMETRICS& default_font();

inline constexpr int kFontResolution = 96;  // dots per inch, both directions

}  // namespace kv::gpi
