// Reads made while an operation lock is held.
#ifndef KV_INDEX_NODE_MAP_H
#define KV_INDEX_NODE_MAP_H

#include <os2.h>

namespace kv::idx {

// Reads n bytes at offset of the index file, without a byte-range lock:
// the caller holds the operation lock, which every writer holds exclusively.
// Through the file's read-only mapping where it has one (no system call),
// else with one positioned read. 0 with *got the bytes delivered (fewer at
// the end of the file), or kSeekFailed / kReadFailed.
int read_in_operation(HFILE file, long offset, unsigned char *dst, ULONG n, ULONG *got);

}  // namespace kv::idx

#endif
