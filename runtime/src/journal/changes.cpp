#include "journal/changes.h"

#include <cstdint>
#include <cstring>

namespace kv::journal {
namespace {

using Words = std::uint64_t __attribute__((vector_size(32)));

// Whether a whole block differs: compared 32 bytes at a time, one test at
// the end (no call per block).
[[gnu::always_inline]] inline bool block_differs(const unsigned char *a, const unsigned char *b) {
  Words any = {};
  for (std::size_t k = 0; k < kChangeBlock; k += sizeof(Words)) {
    Words x, y;
    std::memcpy(&x, a + k, sizeof x);
    std::memcpy(&y, b + k, sizeof y);
    any |= x ^ y;
  }
  return (any[0] | any[1] | any[2] | any[3]) != 0;
}

// Made for processors with 256-bit vectors and for any, chosen when the
// program starts.
__attribute__((target_clones("avx2", "default"))) void find_spans(
    const unsigned char *before, const unsigned char *now, std::size_t n,
    std::vector<std::pair<std::size_t, std::size_t>> &spans) {
  for (std::size_t k = 0; k < n; k += kChangeBlock) {
    const std::size_t stop = n - k < kChangeBlock ? n : k + kChangeBlock;
    const bool differs =
        stop - k == kChangeBlock ? block_differs(before + k, now + k) : std::memcmp(before + k, now + k, stop - k) != 0;
    if (!differs) continue;
    if (!spans.empty() && k - spans.back().second <= kChangeBlock) spans.back().second = stop;
    else spans.emplace_back(k, stop);
  }
}

}  // namespace

void changed_spans(const unsigned char *before, const unsigned char *now, std::size_t n,
                   std::vector<std::pair<std::size_t, std::size_t>> &spans) {
  find_spans(before, now, n, spans);
}

}  // namespace kv::journal
