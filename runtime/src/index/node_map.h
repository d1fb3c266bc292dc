// Reads made while an operation lock is held.
#pragma once

#include <kv/file_views.h>
#include <os2.h>

namespace kv::idx {

struct Tree;

// Reads n bytes at offset of the index file, without a byte-range lock:
// the caller holds the operation lock, which every writer holds exclusively.
// Through the file's read-only mapping where it has one (no system call),
// else with one positioned read. 0 with *got the bytes delivered (fewer at
// the end of the file), or kSeekFailed / kReadFailed.
//
// In an optimistic look-up (no lock at all) only the mapping serves, within
// the size of the file's shared state; a read it cannot make fails and is
// noted, and the look-up is made again under the lock.
int read_in_operation(const Tree &t, long offset, unsigned char *dst, ULONG n, ULONG *got);
// The same into two places (a node's words and its entries, with no copy
// between them; n at most a node); a read that fails may have filled part
// of either.
int read_in_operation(const Tree &t, long offset, const kv::dos::SplitCopy &dst, ULONG n, ULONG *got);

}  // namespace kv::idx
