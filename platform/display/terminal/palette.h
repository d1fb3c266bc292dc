// Colours for terminals that cannot show 24-bit colour.
#pragma once

#include <cstdint>

namespace kv::display::terminal {

// The index (0 to 15) of the terminal's standard colour nearest to a
// 0xRRGGBB colour. The standard colours are taken at their PC values
// (dark at 0x80, bright at 0xFF, light grey at 0xC0), which are exactly the
// colours of the desktop's default colour table.
int nearest_indexed_colour(std::uint32_t rgb);

}  // namespace kv::display::terminal
