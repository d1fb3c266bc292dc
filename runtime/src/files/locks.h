// Byte-range locks of the library's files. `lock`/`unlock` (status.h) are
// the exclusive pair every transfer uses; lock_range adds shared locks for
// readers that only need to keep writers out. The unlock of a whole file
// keeps its lock as a lease while nobody waits for the file; a lock refused
// at once is announced in the file's shared state while it is waited for.
// Who locks what, in what order, and the leases: docs/formats.md#locks.
#pragma once

#include <korvane/status.h>

namespace kv::files {

// Longest wait for a conflicting lock held through another handle.
inline constexpr ULONG kLockWaitMs = 2000;
// How many such waits a shared lock (a reader's) makes before it is
// reported as not granted.
inline constexpr int kReaderWaits = 5;

enum class LockMode { exclusive, shared };

// Locking and unlocking the operation lock (korvane/operation_lock.h) of a
// handle is noted, for transfer_lock_bytes.
APIRET lock_range(HFILE handle, long offset, long nbytes, LockMode mode);
APIRET unlock_range(HFILE handle, long offset, long nbytes);

// How many of the nbytes at offset a transfer locks through handle: all of
// them, except that while this process holds the operation lock of the file
// (through this handle or another) the part inside it is left out (0 when
// the transfer lies wholly inside). That part is guarded by the operation
// lock; a lock of it through the same handle would merge with the operation
// lock and, once released, cut a hole into it, and one through another
// handle would wait for this process itself.
long transfer_lock_bytes(HFILE handle, long offset, long nbytes);

}  // namespace kv::files
