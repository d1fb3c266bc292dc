// The lock pair shared by form, index and data file transfers.
#include "files/locks.h"

#include "process_state.h"
#include "shared_state/shared_state.h"

#include <korvane/operation_lock.h>
#include <kv/file_views.h>
#include <kv/host_files.h>
#include <kv/lock_leases.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace kv::files {
namespace {

// The handles of this process that hold an operation lock now (a record
// operation holds its data file and every index of its form), with the
// file each is open on once a transfer needed to know it.
struct Holder {
  HFILE handle = 0;
  bool whole = false;  // the lock covers the whole file (KV_WHOLE_FILE_LOCK_BYTES)
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
};
std::array<Holder, 32> g_holders{};

bool is_operation_lock(long offset, long nbytes) {
  return offset == KV_OPERATION_LOCK_OFFSET && nbytes == KV_OPERATION_LOCK_BYTES;
}

bool is_whole_file_lock(long offset, long nbytes) { return offset == 0 && nbytes == KV_WHOLE_FILE_LOCK_BYTES; }

Holder *holder_of(HFILE handle) {
  for (Holder &h : g_holders)
    if (h.handle == handle) return &h;
  return nullptr;
}

bool file_of(HFILE handle, dev_t &device, ino_t &inode) {
  struct stat st {};
  const int fd = kv::dos::handle_descriptor(handle);
  if (fd < 0 || ::fstat(fd, &st) != 0) return false;
  device = st.st_dev;
  inode = st.st_ino;
  return true;
}

// The holder, through another handle of this process, of the operation lock
// of the file open on handle (nullptr when none): a record update may hold it
// through a handle of its own and transfer through the form's. With
// whole_only, only a holder of the whole file counts.
const Holder *held_elsewhere(HFILE handle, bool whole_only) {
  bool any = false;
  for (const Holder &h : g_holders) any = any || (h.handle != 0 && (h.whole || !whole_only));
  dev_t device = 0;
  ino_t inode = 0;
  if (!any || !file_of(handle, device, inode)) return nullptr;
  for (Holder &h : g_holders) {
    if (h.handle == 0 || (whole_only && !h.whole)) continue;
    if (!h.known) h.known = file_of(h.handle, h.device, h.inode);
    if (h.known && h.device == device && h.inode == inode) return &h;
  }
  return nullptr;
}

// A program refused a lock at once says so in the file's shared state
// while it waits, so that one keeping a lease of the file lets go.
void *announce(HFILE handle) { return kv::shared::announce_wait(handle); }
void unannounce(HFILE handle, void *slot) { kv::shared::end_wait(handle, slot); }
const bool g_waits_announced = [] {
  kv::dos::set_lock_wait_notice(announce, unannounce);
  return true;
}();

}  // namespace

APIRET lock_range(HFILE handle, long offset, long nbytes, LockMode mode) {
  const FILELOCK range{offset, nbytes};
  const ULONG flags = mode == LockMode::shared ? LOCK_SHARED : 0;
  // A reader waits out a writer that holds the file longer than one wait
  // (one that waits for another file itself): only a lock refused at once
  // (a fault, a handle's own overlapping lock), or after kReaderWaits whole
  // waits, is a failure.
  using Clock = std::chrono::steady_clock;
  const bool reader = mode == LockMode::shared;
  auto start = reader ? Clock::now() : Clock::time_point{};
  APIRET rc = DosSetFileLocks(handle, nullptr, &range, kLockWaitMs, flags);
  for (int wait = 1; reader && rc != NO_ERROR && wait < kReaderWaits &&
                     Clock::now() - start >= std::chrono::milliseconds(kLockWaitMs);
       ++wait) {
    start = Clock::now();
    rc = DosSetFileLocks(handle, nullptr, &range, kLockWaitMs, flags);
  }
  const bool whole = is_whole_file_lock(offset, nbytes);
  if (rc == NO_ERROR && (whole || is_operation_lock(offset, nbytes)) && holder_of(handle) == nullptr) {
    // holder_of(0) is a free entry. Without one, transfers inside the range
    // lock in full and fail (the layer refuses a handle's overlapping locks):
    // refused, never unguarded.
    if (Holder *free = holder_of(0)) *free = Holder{handle, whole};
  }
  // An exclusive lock of the whole file keeps every other program from
  // writing or cutting it: writes within it may go through the mapping.
  if (rc == NO_ERROR && whole && mode == LockMode::exclusive) kv::dos::set_sole_writer(handle, true);
  return rc;
}

APIRET unlock_range(HFILE handle, long offset, long nbytes) {
  (void)g_waits_announced;
  APIRET rc = NO_ERROR;
  if (is_whole_file_lock(offset, nbytes) && kv::shared::nobody_waiting(handle)) {
    // Nobody waits: the lock stays held as a lease (kv/lock_leases.h), and
    // the next operation's lock of the file takes it back without a call.
    // The handle stays the file's sole writer while it lasts (the layer
    // ends that with the lease). For this table it is let go of: a transfer
    // outside an operation locks its bytes, which ends the lease first.
    rc = kv::dos::unlock_keeping_lease(handle, offset, nbytes);
  } else {
    if (is_whole_file_lock(offset, nbytes)) kv::dos::set_sole_writer(handle, false);
    const FILELOCK range{offset, nbytes};
    rc = DosSetFileLocks(handle, &range, nullptr, kLockWaitMs, 0);
  }
  if (rc == NO_ERROR && (is_operation_lock(offset, nbytes) || is_whole_file_lock(offset, nbytes)))
    if (Holder *h = holder_of(handle)) *h = Holder{};
  return rc;
}

long transfer_lock_bytes(HFILE handle, long offset, long nbytes) {
  if (handle == 0) return nbytes;
  // Under a lock of the whole file every transfer of it is guarded already.
  // A handle holding an operation lock of its own is open on another file
  // (an index of the same operation): no need to find out.
  const Holder *own = holder_of(handle);
  if (own != nullptr ? own->whole : held_elsewhere(handle, true) != nullptr) return 0;
  // A 32-bit program's transfers all end below its one-byte operation lock.
  if (KV_OPERATION_LOCK_BYTES == 1 || offset + nbytes <= KV_OPERATION_LOCK_OFFSET) return nbytes;
  if (own == nullptr && held_elsewhere(handle, false) == nullptr) return nbytes;
  return std::max(0L, KV_OPERATION_LOCK_OFFSET - offset);
}

}  // namespace kv::files

extern "C" APIRET lock(HFILE handle, long offset, long nbytes) {
  return kv::files::lock_range(handle, offset, nbytes, kv::files::LockMode::exclusive);
}

extern "C" APIRET unlock(HFILE handle, long offset, long nbytes) {
  return kv::files::unlock_range(handle, offset, nbytes);
}

// The locks themselves go with their handles; a case that left one held
// is done with its files. Leases end for real: the next case may lock the
// same files through handles of its own.
void kv::reset::locks() {
  kv::files::g_holders = {};
  kv::dos::end_leases();
}
