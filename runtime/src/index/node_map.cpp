#include "index/node_map.h"

#include <kv/file_views.h>

#include "index/engine.h"

namespace kv::idx {

int read_in_operation(const Tree &t, long offset, unsigned char *dst, ULONG n, ULONG *got) {
  *got = 0;
  if (offset < 0) return kSeekFailed;
  const HFILE file = t.file;
  if (OptimisticReads *reads = optimistic_reads(t.locker)) {
    switch (kv::dos::read_mapped_within(file, static_cast<unsigned long>(offset), dst, n, reads->size)) {
      case kv::dos::ViewRead::done: *got = n; return 0;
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
  if (DosRead(file, dst, n, got) != NO_ERROR) return kReadFailed;
  return 0;
}

}  // namespace kv::idx
