// The font inventory: the public bitmap fonts of our display device.
// Every font draws one character per cell, so all share the cell metrics.
#pragma once

#include <os2.h>

#include <vector>

#include "kv/fonts.h"

namespace kv::gpi {

const std::vector<FONTMETRICS> &fonts();
const FONTMETRICS &default_font();

inline constexpr int kFontResolution = 96;  // dots per inch, both directions

}  // namespace kv::gpi
