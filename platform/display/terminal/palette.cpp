/*
 * Reduces a 24-bit colour to one of sixteen fixed colours by the smallest squared distance over
 * red, green and blue.
 */
#include "terminal/palette.h"

#include <array>
#include <limits>

namespace kv::display::terminal {
namespace {

constexpr std::array<std::uint32_t, 16> kStandardColours = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

int channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

}  // namespace

int nearest_indexed_colour(std::uint32_t rgb) {
  int best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (int i = 0; i < 16; ++i) {
    long distance = 0;
    for (int shift : {16, 8, 0}) {
      const long d = channel(rgb, shift) - channel(kStandardColours[i], shift);
      distance += d * d;
    }
    // Strictly less, so a tie keeps the lower index: 0x400000 is 64 away in red from both 0x000000
    // and 0x800000, 4096 each, and gives 0.
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

}  // namespace kv::display::terminal
