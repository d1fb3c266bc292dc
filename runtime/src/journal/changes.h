// Which parts of a write change the bytes it overwrites: the journal saves
// only those (before_write).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace kv::journal {

// Blocks of this many bytes are compared; a span starts and ends at blocks.
inline constexpr std::size_t kChangeBlock = 256;

// The spans of the n bytes at `before` that differ from those at `now`, in
// whole blocks (the last one may be short), runs of them no further apart
// than a block joined into one span: appended to spans as [first, last).
void changed_spans(const unsigned char *before, const unsigned char *now, std::size_t n,
                   std::vector<std::pair<std::size_t, std::size_t>> &spans);

}  // namespace kv::journal
