// The lock pair shared by form, index and data file transfers.
#include "files/locks.h"

namespace kv::files {

APIRET lock_range(HFILE handle, long offset, long nbytes, LockMode mode) {
  const FILELOCK range{offset, nbytes};
  const ULONG flags = mode == LockMode::shared ? LOCK_SHARED : 0;
  return DosSetFileLocks(handle, nullptr, &range, kLockWaitMs, flags);
}

APIRET unlock_range(HFILE handle, long offset, long nbytes) {
  const FILELOCK range{offset, nbytes};
  return DosSetFileLocks(handle, &range, nullptr, kLockWaitMs, 0);
}

}  // namespace kv::files

extern "C" APIRET lock(HFILE handle, long offset, long nbytes) {
  return kv::files::lock_range(handle, offset, nbytes, kv::files::LockMode::exclusive);
}

extern "C" APIRET unlock(HFILE handle, long offset, long nbytes) {
  return kv::files::unlock_range(handle, offset, nbytes);
}
