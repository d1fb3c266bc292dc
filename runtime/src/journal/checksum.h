// The check word of a journal record: a hash of its bytes seeded with the
// operation's salt, so that a record damaged in place, or one left by an
// earlier operation of the same journal, is never taken for one of this
// operation's. Eight bytes at a time: a record's check costs less than the
// copy of its bytes.
#ifndef KV_JOURNAL_CHECKSUM_H
#define KV_JOURNAL_CHECKSUM_H

#include <cstddef>
#include <cstdint>

#include "korvane/le32.h"

namespace kv::journal {

inline std::uint32_t checksum(std::uint32_t salt, const unsigned char *p, std::size_t n) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = (static_cast<std::uint64_t>(salt) << 32 | n) ^ 0xC2B2AE3D27D4EB4Full;
  const auto mix = [&](std::uint64_t w) {
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  };
  for (; n >= 8; p += 8, n -= 8) mix(kv::get_le32(p) | static_cast<std::uint64_t>(kv::get_le32(p + 4)) << 32);
  std::uint64_t last = 0;
  for (std::size_t i = 0; i < n; ++i) last |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  mix(last ^ 0xFF);
  h ^= h >> 32;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

}  // namespace kv::journal

#endif
