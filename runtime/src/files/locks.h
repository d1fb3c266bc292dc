// Byte-range locks of the library's files. `lock`/`unlock` (status.h) are
// the exclusive pair every transfer uses; lock_range adds shared locks for
// readers that only need to keep writers out.
#ifndef KV_FILES_LOCKS_H
#define KV_FILES_LOCKS_H

#include <korvane/status.h>

namespace kv::files {

// Longest wait for a conflicting lock held through another handle.
inline constexpr ULONG kLockWaitMs = 2000;

enum class LockMode { exclusive, shared };

APIRET lock_range(HFILE handle, long offset, long nbytes, LockMode mode);
APIRET unlock_range(HFILE handle, long offset, long nbytes);

}  // namespace kv::files

#endif
