/*
 * Fetches node and header bytes for an operation under way, choosing the source by its kind. An
 * optimistic look-up notes the node in its snapshot, then reads through the mapping alone; a
 * locked operation falls back on the file handle where no mapping serves.
 */
#include "index/node_map.h"

#include <kv/file_views.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "index/engine.h"
#include "shared_state/shared_state.h"

namespace kv::idx {

int read_in_operation(const Tree &t, long offset, const kv::dos::SplitCopy &dst, ULONG n, ULONG *got) {
  *got = 0;
  if (offset < 0) return kSeekFailed;
  const HFILE file = t.file;
  if (OptimisticReads *reads = optimistic_reads(t.locker)) {
    // The node (or the header) is noted before its bytes are read.
    const long node = offset < kHeaderBytes ? 0 : (offset - kHeaderBytes) / kNodeBytes + 1;
    // Offset 4128 is node 2, (4128 - 32) / 4096 + 1; offsets within the header count as node 0,
    // the number store_header marks.
    if (!shared::note_node(*reads->snapshot, node)) {
      reads->unavailable = true;
      return kReadFailed;
    }
    const unsigned long long bound = shared::size_bound(*reads->snapshot);
    switch (kv::dos::read_mapped_within(file, static_cast<unsigned long>(offset), dst, n, bound)) {
      case kv::dos::ViewRead::done: *got = n; return 0;
      // A failed read alone lets the look-up's failure stand; an unavailable one makes
      // fell_through() ask for the locked retry.
      case kv::dos::ViewRead::failed: reads->failed = true; return kReadFailed;
      case kv::dos::ViewRead::unavailable: reads->unavailable = true; return kReadFailed;
    }
  }
  switch (kv::dos::read_mapped(file, static_cast<unsigned long>(offset), dst, n)) {
    case kv::dos::ViewRead::done: *got = n; return 0;
    case kv::dos::ViewRead::failed: return kReadFailed;
    case kv::dos::ViewRead::unavailable: break;
  }
  ULONG at = 0;
  if (DosSetFilePtr(file, offset, FILE_BEGIN, &at) != NO_ERROR) return kSeekFailed;
  if (dst.head_bytes >= n) return DosRead(file, dst.head, n, got) == NO_ERROR ? 0 : kReadFailed;
  // Read whole, then parted as the mapping parts it (a node at most: the
  // only parted read).
  std::array<unsigned char, kNodeBytes> whole;
  if (n > whole.size()) return kReadFailed;
  if (DosRead(file, whole.data(), n, got) != NO_ERROR) return kReadFailed;
  // A short read fills the head first: 10 bytes for a 24-byte head leave the tail untouched.
  const std::size_t head = std::min<std::size_t>(*got, dst.head_bytes);
  std::memcpy(dst.head, whole.data(), head);
  if (*got > head) std::memcpy(dst.tail, whole.data() + head, *got - head);
  return 0;
}

int read_in_operation(const Tree &t, long offset, unsigned char *dst, ULONG n, ULONG *got) {
  // The head takes all n bytes, so the null tail is never written.
  return read_in_operation(t, offset, kv::dos::SplitCopy{dst, n, nullptr}, n, got);
}

}  // namespace kv::idx
