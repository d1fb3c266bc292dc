#include "journal/checksum.h"

#include <bit>
#include <cstring>

#include "kv/le32.h"

namespace kv::journal {
namespace {

// Everything below is made twice, for processors with 256-bit vectors and
// for any (two 128-bit halves), and chosen when the program starts: the
// same check on every processor. The helpers are always inlined into the
// two entry points, so that no value crosses from one kind to the other.
#define KV_INLINE [[gnu::always_inline]] inline

// Eight 32-bit lanes: one 32-byte block of words at a time.
using Lanes = std::uint32_t __attribute__((vector_size(32)));
using Wide = std::uint64_t __attribute__((vector_size(32)));
struct Sums {
  Lanes a, b;
};

constexpr bool kLittle = std::endian::native == std::endian::little;

KV_INLINE void start(Sums &s, std::uint32_t salt) {
  const Lanes x = {0x00000000u, 0x85EBCA6Bu, 0xC2B2AE35u, 0xFFFFFFFFu,
                   0x27D4EB2Fu, 0xA23F2144u, 0x165667B1u, 0xD82B14D0u};
  const Lanes y = {0x9E3779B9u, 0x7F4A7C15u, 0xF39CC060u, 0x5CEDC834u,
                   0x1082276Bu, 0xF58896BDu, 0x8E1D7A4Bu, 0x3C6EF372u};
  s.a = ((Lanes{} + salt) ^ x) + y;
  s.b = Lanes{};
}

KV_INLINE void add(Sums &s, const Lanes &w) {
  s.a += w;
  s.b += s.a;
}

KV_INLINE void load(Lanes &w, const unsigned char *p) {
  std::memcpy(&w, p, sizeof w);
  if constexpr (!kLittle)
    for (int k = 0; k < 8; ++k) w[k] = kv::get_le32(p + 4 * k);
}

KV_INLINE void sum(Sums &s, const unsigned char *p, std::size_t blocks) {
  for (std::size_t i = 0; i < blocks; ++i, p += 32) {
    Lanes w;
    load(w, p);
    add(s, w);
  }
}

KV_INLINE void copy_and_sum(Sums &s, unsigned char *to, const unsigned char *from, std::size_t blocks) {
  for (std::size_t i = 0; i < blocks; ++i, from += 32, to += 32) {
    Lanes w;
    std::memcpy(&w, from, sizeof w);
    std::memcpy(to, &w, sizeof w);
    if constexpr (!kLittle) load(w, from);
    add(s, w);
  }
}

KV_INLINE std::uint64_t le64(const unsigned char *p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (!kLittle) v = kv::get_le32(p) | static_cast<std::uint64_t>(kv::get_le32(p + 4)) << 32;
  return v;
}

// The check of a record of n bytes whose whole blocks are summed in s and
// whose last n % 32 bytes end at `end` (`room`: the 8 bytes before `end`
// may be read): each of those bytes' 64-bit words (the last one short,
// with zeros on top) times an odd constant of its own, and each sum times
// one, odd for the first sums and even for the sums of sums, so that a
// change to any one word always changes the total; then mixed into 32
// bits.
KV_INLINE std::uint32_t finish(const Sums &s, std::uint32_t salt, std::size_t n, const unsigned char *end, bool room) {
  const std::size_t r = n % 32;
  const unsigned char *tail = end - r;
  std::uint64_t h =
      static_cast<std::uint64_t>(salt) * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(n) * 0xC2B2AE3D27D4EB4Full;
  static constexpr std::uint64_t kTail[4] = {0xD6E8FEB86659FD93ull, 0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull,
                                             0x8EBC6AF09C88C6E3ull};
  std::size_t i = 0;
  for (; i + 8 <= r; i += 8) h += le64(tail + i) * kTail[i / 8];
  if (i < r) {
    const std::size_t left = r - i;
    std::uint64_t last = 0;
    if (room) {
      last = le64(end - 8) >> (8 * (8 - left));
    } else {
      for (std::size_t k = 0; k < left; ++k) last |= static_cast<std::uint64_t>(tail[i + k]) << (8 * k);
    }
    h += last * kTail[i / 8];
  }
  // Each sum times a constant of its own (mod 2^32), the products added
  // up as four 64-bit words.
  const Lanes ka = {0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu,
                    0x165667B1u, 0xD3A2646Du, 0xFD7046C5u, 0xB55A4F09u};
  const Lanes kb = {0x68E31DA4u, 0xB5297A4Eu, 0x1B56C4E8u, 0x61C88646u,
                    0x7FEB352Cu, 0x846CA68Au, 0x2F8A6B1Cu, 0xE6546B64u};
  const Lanes products = s.a * ka + s.b * kb;
  Wide words;
  std::memcpy(&words, &products, sizeof words);
  if constexpr (!kLittle)
    for (int k = 0; k < 4; ++k) words[k] = products[2 * k] | static_cast<std::uint64_t>(products[2 * k + 1]) << 32;
  h += (words[0] + words[2]) + (words[1] + words[3]);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

__attribute__((target_clones("avx2", "default"))) std::uint32_t check_of(std::uint32_t salt, const unsigned char *p,
                                                                         std::size_t n) {
  Sums s;
  start(s, salt);
  sum(s, p, n / 32);
  return finish(s, salt, n, p + n, n >= 8);
}

// The record's fixed words come in pairs, as 64-bit numbers in registers
// (kWords of them: 6 or 8), and make its first block with the first bytes
// from `from`, stored at once.
template <std::size_t kWords>
KV_INLINE std::uint32_t record_with(std::uint32_t salt, unsigned char *out, std::uint64_t q0, std::uint64_t q1,
                                    std::uint64_t q2, std::uint64_t q3, const unsigned char *from, std::size_t n) {
  constexpr std::size_t kFixed = 4 * kWords, kExtra = 32 - kFixed;
  const Wide first_words = {q0, q1, q2, kWords == 8 ? q3 : le64(from)};
  Lanes first;
  std::memcpy(&first, &first_words, sizeof first);
  if constexpr (kLittle) {
    std::memcpy(out, &first, sizeof first);
  } else {
    for (int k = 0; k < 4; ++k) {
      kv::put_le32(out + 8 * k, static_cast<std::uint32_t>(first_words[k]));
      kv::put_le32(out + 8 * k + 4, static_cast<std::uint32_t>(first_words[k] >> 32));
    }
    load(first, out);
  }
  Sums s;
  start(s, salt);
  add(s, first);
  // Every later whole block lies in `from` as it will in the record.
  const std::size_t total = kFixed + n;
  const std::size_t blocks = total / 32 - 1;
  copy_and_sum(s, out + 32, from + kExtra, blocks);
  // The last bytes: eight at a time, the last eight ending with them.
  const std::size_t whole = 32 * (blocks + 1);
  unsigned char *to = out + whole;
  const unsigned char *rest = from + (whole - kFixed);
  const std::size_t r = total - whole;
  const bool room = n >= 8;
  if (room) {
    for (std::size_t k = 0; k + 8 <= r; k += 8) std::memcpy(to + k, rest + k, 8);
    if (r % 8 != 0) std::memcpy(to + r - 8, rest + r - 8, 8);
  } else {
    for (std::size_t k = 0; k < r; ++k) to[k] = rest[k];
  }
  return finish(s, salt, total, from + n, room);
}

__attribute__((target_clones("avx2", "default"))) std::uint32_t save_record_of(std::uint32_t salt, unsigned char *out,
                                                                               std::uint64_t q0, std::uint64_t q1,
                                                                               std::uint64_t q2,
                                                                               const unsigned char *from,
                                                                               std::size_t n) {
  return record_with<6>(salt, out, q0, q1, q2, 0, from, n);
}

__attribute__((target_clones("avx2", "default"))) std::uint32_t file_record_of(std::uint32_t salt, unsigned char *out,
                                                                               std::uint64_t q0, std::uint64_t q1,
                                                                               std::uint64_t q2, std::uint64_t q3,
                                                                               const unsigned char *from,
                                                                               std::size_t n) {
  return record_with<8>(salt, out, q0, q1, q2, q3, from, n);
}

}  // namespace

std::uint32_t checksum(std::uint32_t salt, const unsigned char *p, std::size_t n) { return check_of(salt, p, n); }

std::size_t put_record(std::uint32_t salt, unsigned char *out, const RecordHead &head, const unsigned char *from,
                       std::size_t n) {
  const std::size_t fixed = 4 * head.count;
  const auto pair = [&](std::size_t k) {
    return head.words[2 * k] | static_cast<std::uint64_t>(head.words[2 * k + 1]) << 32;
  };
  std::uint32_t check = 0;
  if (head.count == 8) {
    check = file_record_of(salt, out, pair(0), pair(1), pair(2), pair(3), from, n);
  } else if (head.count == 6 && n >= 8) {
    check = save_record_of(salt, out, pair(0), pair(1), pair(2), from, n);
  } else {
    // Too short for the first block to be filled from `from`.
    for (std::size_t k = 0; k < head.count; ++k) kv::put_le32(out + 4 * k, head.words[k]);
    if (n > 0) std::memcpy(out + fixed, from, n);
    check = check_of(salt, out, fixed + n);
  }
  kv::put_le32(out + fixed + n, check);
  return fixed + n + 4;
}

}  // namespace kv::journal
