// The check word of a journal record: a hash of its bytes seeded with the
// operation's salt, so that a record damaged in place, or one left by an
// earlier operation of the same journal, is never taken for one of this
// operation's. A record's saved bytes (a node is up to 4 KB) are summed 32
// bytes at a time in eight pairs of running sums (each word added to its
// lane's sum, the sum to a sum of sums, so that a change anywhere and a
// change of order both show), side by side in the processor's vector
// registers (checksum.cpp); the sums, the rest and the length are then
// mixed with the salt.
#ifndef KV_JOURNAL_CHECKSUM_H
#define KV_JOURNAL_CHECKSUM_H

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

}  // namespace kv::journal

#endif
