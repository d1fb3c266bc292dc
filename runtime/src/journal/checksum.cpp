#include "journal/checksum.h"

#include <bit>
#include <cstring>

#include "kv/le32.h"

namespace kv::journal {
namespace {

constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;

void mix(std::uint64_t &h, std::uint64_t w) {
  h = (h ^ w) * kMul;
  h ^= h >> 29;
}

std::uint64_t le64(const unsigned char *p) {
  return kv::get_le32(p) | static_cast<std::uint64_t>(kv::get_le32(p + 4)) << 32;
}

// Eight 32-bit lanes: one 32-byte block of words at a time.
using Lanes = std::uint32_t __attribute__((vector_size(32)));

// The running sums over `blocks` blocks of 32 bytes. The same sums on
// every processor; made once for processors with 256-bit vectors and once
// for any (two 128-bit halves), chosen when the program starts.
__attribute__((target_clones("avx2", "default"))) void sum_blocks(const unsigned char *p, std::size_t blocks, Lanes *a,
                                                                  Lanes *b) {
  Lanes sa = *a, sb = *b;
  for (std::size_t i = 0; i < blocks; ++i, p += 32) {
    Lanes w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big)
      for (int k = 0; k < 8; ++k) w[k] = kv::get_le32(p + 4 * k);
    sa += w;
    sb += sa;
  }
  *a = sa;
  *b = sb;
}

}  // namespace

std::uint32_t checksum(std::uint32_t salt, const unsigned char *p, std::size_t n) {
  std::uint64_t h = (static_cast<std::uint64_t>(salt) << 32 | n) ^ 0xC2B2AE3D27D4EB4Full;
  std::size_t i = 0;
  if (n >= 64) {
    Lanes a = {salt,
               salt ^ 0x85EBCA6Bu,
               salt + 0xC2B2AE35u,
               ~salt,
               salt ^ 0x27D4EB2Fu,
               (salt ^ 0x85EBCA6Bu) ^ 0x27D4EB2Fu,
               (salt + 0xC2B2AE35u) ^ 0x27D4EB2Fu,
               ~salt ^ 0x27D4EB2Fu};
    Lanes b = {};
    sum_blocks(p, n / 32, &a, &b);
    i = n / 32 * 32;
    for (int k = 0; k < 8; k += 2) {
      mix(h, a[k] | static_cast<std::uint64_t>(a[k + 1]) << 32);
      mix(h, b[k] | static_cast<std::uint64_t>(b[k + 1]) << 32);
    }
  }
  // Two words a step, in two chains the processor runs side by side.
  std::uint64_t g = h ^ 0x165667B19E3779F9ull;
  for (; i + 16 <= n; i += 16) {
    mix(h, le64(p + i));
    mix(g, le64(p + i + 8));
  }
  for (; i + 8 <= n; i += 8) mix(h, le64(p + i));
  mix(h, g);
  std::uint64_t last = 0;
  for (std::size_t k = 0; i + k < n; ++k) last |= static_cast<std::uint64_t>(p[i + k]) << (8 * k);
  mix(h, last ^ 0xFF);
  h ^= h >> 32;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

}  // namespace kv::journal
