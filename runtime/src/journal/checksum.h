// The check word of a journal record: a hash of its bytes seeded with the
// operation's salt, so that a record damaged in place, or one left by an
// earlier operation of the same journal, is never taken for one of this
// operation's. A record's saved bytes (a node is up to 4 KB) are summed 32
// bytes at a time in eight independent pairs of running sums (each word
// added to its lane's sum, the sum to a sum of sums, so that a change
// anywhere and a change of order both show), which the processor does
// side by side; the sums, the rest and the length are then mixed with the
// salt. The check costs a small part of the copy of the bytes it covers.
#ifndef KV_JOURNAL_CHECKSUM_H
#define KV_JOURNAL_CHECKSUM_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "korvane/le32.h"

namespace kv::journal {

namespace checksum_detail {

constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;

inline void mix(std::uint64_t &h, std::uint64_t w) {
  h = (h ^ w) * kMul;
  h ^= h >> 29;
}

inline std::uint64_t le64(const unsigned char *p) {
  return kv::get_le32(p) | static_cast<std::uint64_t>(kv::get_le32(p + 4)) << 32;
}

}  // namespace checksum_detail

// A journal header's check: of its number, salt and sealed end (the magic
// and layout are compared as they are). One store of the header's last
// two words follows every record written through the mapping: a few
// multiplications, no loop.
inline std::uint32_t header_check(std::uint32_t number, std::uint32_t salt, std::uint32_t end) {
  std::uint64_t h = (static_cast<std::uint64_t>(salt) << 32 | number) * checksum_detail::kMul;
  h ^= (static_cast<std::uint64_t>(end) + 0x4B564A31u) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 31;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

inline std::uint32_t checksum(std::uint32_t salt, const unsigned char *p, std::size_t n) {
  using checksum_detail::mix;
  std::uint64_t h = (static_cast<std::uint64_t>(salt) << 32 | n) ^ 0xC2B2AE3D27D4EB4Full;
  std::size_t i = 0;
  if (n >= 64) {
    // Words in the order they lie in the journal, which is little-endian.
    using Lanes = std::uint32_t __attribute__((vector_size(16)));
    Lanes a0 = {salt, salt ^ 0x85EBCA6Bu, salt + 0xC2B2AE35u, ~salt};
    Lanes a1 = a0 ^ 0x27D4EB2Fu, b0 = {}, b1 = {};
    for (; i + 32 <= n; i += 32) {
      Lanes w0, w1;
      std::memcpy(&w0, p + i, sizeof w0);
      std::memcpy(&w1, p + i + 16, sizeof w1);
      if constexpr (std::endian::native == std::endian::big) {
        for (int k = 0; k < 4; ++k) {
          w0[k] = kv::get_le32(p + i + 4 * k);
          w1[k] = kv::get_le32(p + i + 16 + 4 * k);
        }
      }
      a0 += w0;
      b0 += a0;
      a1 += w1;
      b1 += a1;
    }
    for (int k = 0; k < 4; k += 2) {
      mix(h, a0[k] | static_cast<std::uint64_t>(a0[k + 1]) << 32);
      mix(h, a1[k] | static_cast<std::uint64_t>(a1[k + 1]) << 32);
      mix(h, b0[k] | static_cast<std::uint64_t>(b0[k + 1]) << 32);
      mix(h, b1[k] | static_cast<std::uint64_t>(b1[k + 1]) << 32);
    }
  }
  // Two words a step, in two chains the processor runs side by side.
  std::uint64_t g = h ^ 0x165667B19E3779F9ull;
  for (; i + 16 <= n; i += 16) {
    mix(h, checksum_detail::le64(p + i));
    mix(g, checksum_detail::le64(p + i + 8));
  }
  for (; i + 8 <= n; i += 8) mix(h, checksum_detail::le64(p + i));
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

#endif
