// The check word of a journal record: a hash of its bytes seeded with the
// operation's salt, so that a record damaged in place, or one left by an
// earlier operation of the same journal, is never taken for one of this
// operation's. The bytes are summed 32 at a time in eight pairs of running
// sums (each word added to its lane's sum, the sum to a sum of sums, so
// that a change anywhere and a change of order both show), side by side in
// the processor's vector registers; the last bytes (fewer than 32) are
// taken as 64-bit words. Each sum and each last word is multiplied by a
// constant of its own, the products are added up with the salt and the
// length, and the total is mixed (checksum.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv::journal {

// A journal header's check: of its number, salt and sealed end (the magic
// and layout are compared as they are). One store of the header's last
// two words follows every record written through the mapping: a few
// multiplications, no loop.
inline std::uint32_t header_check(std::uint32_t number, std::uint32_t salt, std::uint32_t end) {
  std::uint64_t h = (static_cast<std::uint64_t>(salt) << 32 | number) * 0x9E3779B97F4A7C15ull;
  h ^= (static_cast<std::uint64_t>(end) + 0x4B564A31u) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 31;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

std::uint32_t checksum(std::uint32_t salt, const unsigned char *p, std::size_t n);

// The fixed part of a record: its first words (six of a SAVE record, eight
// of a FILE record), as numbers.
struct RecordHead {
  std::array<std::uint32_t, 8> words{};
  std::size_t count = 0;
};

// Writes a record at `out`: the words of `head` (little-endian), then `n`
// bytes from `from`, then its check, checksum(salt, out, 4 * head.count +
// n). The bytes are summed as they are copied, in one pass. Returns the
// record's length with its check.
std::size_t put_record(std::uint32_t salt, unsigned char *out, const RecordHead &head, const unsigned char *from,
                       std::size_t n);

}  // namespace kv::journal
