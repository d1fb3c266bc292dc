// The lock pair shared by form, index and data file transfers.
#include "files/locks.h"

#include <korvane/operation_lock.h>

#include <algorithm>
#include <array>

namespace kv::files {
namespace {

// The handles of this process that hold an operation lock now: a record
// operation holds its data file and every index of its form.
std::array<HFILE, 32> g_holders{};

bool is_operation_lock(long offset, long nbytes) {
  return offset == KV_OPERATION_LOCK_OFFSET && nbytes == KV_OPERATION_LOCK_BYTES;
}

bool holds_operation_lock(HFILE handle) {
  return handle != 0 && std::find(g_holders.begin(), g_holders.end(), handle) != g_holders.end();
}

void note_holder(HFILE from, HFILE to) {
  if (auto it = std::find(g_holders.begin(), g_holders.end(), from); it != g_holders.end()) *it = to;
}

}  // namespace

APIRET lock_range(HFILE handle, long offset, long nbytes, LockMode mode) {
  const FILELOCK range{offset, nbytes};
  const ULONG flags = mode == LockMode::shared ? LOCK_SHARED : 0;
  const APIRET rc = DosSetFileLocks(handle, nullptr, &range, kLockWaitMs, flags);
  if (rc == NO_ERROR && is_operation_lock(offset, nbytes) && !holds_operation_lock(handle)) note_holder(0, handle);
  return rc;
}

APIRET unlock_range(HFILE handle, long offset, long nbytes) {
  const FILELOCK range{offset, nbytes};
  const APIRET rc = DosSetFileLocks(handle, &range, nullptr, kLockWaitMs, 0);
  if (rc == NO_ERROR && is_operation_lock(offset, nbytes)) note_holder(handle, 0);
  return rc;
}

long transfer_lock_bytes(HFILE handle, long offset, long nbytes) {
  // A 32-bit program's transfers all end below its one-byte operation lock.
  if (KV_OPERATION_LOCK_BYTES == 1 || offset + nbytes <= KV_OPERATION_LOCK_OFFSET || !holds_operation_lock(handle))
    return nbytes;
  return std::max(0L, KV_OPERATION_LOCK_OFFSET - offset);
}

}  // namespace kv::files

extern "C" APIRET lock(HFILE handle, long offset, long nbytes) {
  return kv::files::lock_range(handle, offset, nbytes, kv::files::LockMode::exclusive);
}

extern "C" APIRET unlock(HFILE handle, long offset, long nbytes) {
  return kv::files::unlock_range(handle, offset, nbytes);
}
