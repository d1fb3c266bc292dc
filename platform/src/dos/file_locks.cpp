// DosSetFileLocks on Linux open-file-description locks. Their owner is the
// open file description, not the process, so two handles of one process
// conflict exactly as two programs do, and closing a handle drops its locks.
#include <fcntl.h>
#include <kv/held_unlocks.h>
#include <os2dos.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <vector>

#include "drive_table.h"
#include "fault_points.h"
#include "handle_table.h"
#include "host_calls.h"
#include "lease_table.h"
#include "wait_hook.h"

namespace kv::dos {
namespace {

using Clock = std::chrono::steady_clock;

// A lock wait longer than this shows what the program has drawn first.
constexpr auto kMoment = std::chrono::milliseconds(50);

struct Range {
  off_t offset = 0;
  off_t length = 0;
  bool overlaps(const LockedRange &r) const { return offset < r.offset + r.length && r.offset < offset + length; }
  bool same(const LockedRange &r) const { return offset == r.offset && length == r.length; }
};

APIRET to_range(const FILELOCK *lock, std::optional<Range> &out) {
  if (lock == nullptr) return NO_ERROR;
  off_t end = 0;
  if (lock->lOffset < 0 || lock->lRange < 0 ||
      __builtin_add_overflow(static_cast<off_t>(lock->lOffset), static_cast<off_t>(lock->lRange), &end)) {
    return ERROR_INVALID_PARAMETER;
  }
  // An empty range locks nothing (and must never reach fcntl, where a length
  // of 0 means "to the end of the file and beyond").
  if (lock->lRange > 0) out = Range{lock->lOffset, lock->lRange};
  return NO_ERROR;
}

int set_lock(int fd, short type, const Range &range) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = range.offset;
  fl.l_len = range.length;
  return host::fcntl_lock(fd, F_OFD_SETLK, &fl);
}

// A range the caller holds (not one held back nor an idle lease: those it
// unlocked).
std::vector<LockedRange>::iterator held(OpenFile &file, const Range &range) {
  return std::find_if(file.locks.begin(), file.locks.end(), [&](const LockedRange &r) {
    return !r.held_back && r.lease != LockedRange::Lease::idle && range.same(r);
  });
}

// The offsets of ranges let go of, for the unlock hook: a few in place,
// more on the heap.
struct Released {
  std::array<off_t, 16> first{};
  std::size_t count = 0;
  std::vector<off_t> more;
  void add(off_t offset) {
    if (count < first.size()) first[count++] = offset;
    else more.push_back(offset);
  }
  template <typename Each>
  void for_each(Each &&each) const {
    for (std::size_t i = 0; i < count; ++i) each(first[i]);
    for (const off_t offset : more) each(offset);
  }
};

// Lets go of the ranges held back that `going` picks. With every lock of the
// handle among them, one call unlocks the whole file.
template <typename Going>
APIRET release_held_back(OpenFile &file, Going &&going, Released &released) {
  const bool all =
      std::all_of(file.locks.begin(), file.locks.end(), [&](const LockedRange &r) { return r.held_back && going(r); });
  APIRET rc = NO_ERROR;
  if (all && !file.locks.empty()) {
    if (set_lock(file.fd, F_UNLCK, Range{0, 0}) != 0) rc = ERROR_LOCK_VIOLATION;
  } else {
    for (const LockedRange &r : file.locks)
      if (r.held_back && going(r) && set_lock(file.fd, F_UNLCK, Range{r.offset, r.length}) != 0)
        rc = ERROR_LOCK_VIOLATION;
  }
  for (auto it = file.locks.begin(); it != file.locks.end();) {
    if (it->held_back && going(*it)) {
      released.add(it->offset);
      it = file.locks.erase(it);
    } else {
      ++it;
    }
  }
  return rc;
}

APIRET unlock_range(OpenFile &file, const Range &range) {
  auto it = held(file, range);
  // OS/2 unlocks only a range locked before, exactly as it was locked.
  if (it == file.locks.end()) return ERROR_LOCK_VIOLATION;
  if (set_lock(file.fd, F_UNLCK, range) != 0) return ERROR_LOCK_VIOLATION;
  file.locks.erase(it);
  return NO_ERROR;
}

APIRET lock_failure() { return errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_LOCK_VIOLATION; }

APIRET record_lock(HFILE handle, const Range &range, bool shared, bool switching) {
  OpenFile *file = find_handle(handle);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  if (switching) {
    held(*file, range)->shared = shared;
  } else {
    LockedRange r{range.offset, range.length, shared};
    r.since = Clock::now();
    file->locks.push_back(r);
  }
  return NO_ERROR;
}

// Tries again after short sleeps until the time-out has passed: the way
// where the kernel cannot wait for us.
APIRET poll_for_lock(std::unique_lock<std::mutex> &guard, HFILE handle, const Range &range, bool shared, bool switching,
                     std::optional<Clock::time_point> deadline) {
  auto pause = std::chrono::milliseconds(1);
  const auto moment = Clock::now() + kMoment;
  bool shown = false;
  for (;;) {
    auto now = Clock::now();
    if (deadline && now >= *deadline) return ERROR_LOCK_VIOLATION;
    auto sleep = deadline ? std::min<Clock::duration>(pause, *deadline - now) : pause;
    guard.unlock();
    if (!shown && now >= moment) {
      before_wait();
      shown = true;
    }
    host::sleep_ms(std::max<long>(1, std::chrono::ceil<std::chrono::milliseconds>(sleep).count()));
    guard.lock();
    pause = std::min(pause * 2, std::chrono::milliseconds(10));
    OpenFile *file = find_handle(handle);
    if (file == nullptr) return ERROR_INVALID_HANDLE;  // closed by another thread meanwhile
    if (set_lock(file->fd, shared ? F_RDLCK : F_WRLCK, range) == 0)
      return record_lock(handle, range, shared, switching);
    if (errno != EAGAIN && errno != EACCES) return lock_failure();
  }
}

// Tries at once; when another holds the range and there is time to wait,
// sleeps in the kernel until the range is free or the time-out has passed,
// so that the lock is had as soon as the other side lets go. The layer's
// mutex is let go while waiting, so that other threads can go on.
APIRET lock_range(std::unique_lock<std::mutex> &guard, HFILE handle, const Range &range, bool shared, bool switching,
                  ULONG timeout) {
  OpenFile *file = find_handle(handle);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  const short type = shared ? F_RDLCK : F_WRLCK;
  if (set_lock(file->fd, type, range) == 0) return record_lock(handle, range, shared, switching);
  if (errno != EAGAIN && errno != EACCES) return lock_failure();
  if (timeout == 0) return ERROR_LOCK_VIOLATION;
  std::optional<Clock::time_point> deadline;
  if (timeout != SEM_INDEFINITE_WAIT) deadline = Clock::now() + std::chrono::milliseconds(timeout);

  const int fd = file->fd;
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = range.offset;
  fl.l_len = range.length;
  guard.unlock();
  // Whoever keeps a lease of the file may learn that a program waits.
  WaitNotice notice(handle);
  // A moment first; a wait beyond it shows what is drawn, then goes on.
  const auto moment = Clock::now() + kMoment;
  host::LockWait waited = host::LockWait::timed_out;
  if (!deadline || *deadline > moment) {
    waited = host::wait_for_lock(fd, &fl, moment);
    if (waited == host::LockWait::timed_out) {
      before_wait();
      waited = host::wait_for_lock(fd, &fl, deadline);
    }
  } else {
    waited = host::wait_for_lock(fd, &fl, deadline);
  }
  const int wait_errno = errno;
  // Polling, the program still waits.
  if (waited != host::LockWait::unsupported) notice.end();
  guard.lock();
  file = find_handle(handle);
  // Closed by another thread meanwhile: the close let go of whatever the wait got.
  if (file == nullptr || file->fd != fd) {
    guard.unlock();
    notice.end();
    return ERROR_INVALID_HANDLE;
  }
  switch (waited) {
    case host::LockWait::locked: return record_lock(handle, range, shared, switching);
    case host::LockWait::timed_out: return ERROR_LOCK_VIOLATION;
    case host::LockWait::failed: errno = wait_errno; return lock_failure();
    case host::LockWait::unsupported: break;
  }
  const APIRET rc = poll_for_lock(guard, handle, range, shared, switching, deadline);
  guard.unlock();
  notice.end();
  return rc;
}

}  // namespace

void hold_unlocks(HFILE handle) {
  std::lock_guard guard(layer_mutex());
  if (OpenFile *file = find_handle(handle); file != nullptr && file->kind == OpenFile::Kind::file)
    file->holding_unlocks = true;
}

APIRET release_held_unlocks(HFILE handle) {
  std::unique_lock guard(layer_mutex());
  OpenFile *file = find_handle(handle);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  file->holding_unlocks = false;
  Released released;
  const APIRET rc = release_held_back(
      *file, [](const LockedRange &) { return true; }, released);
  guard.unlock();
  released.for_each([](off_t offset) { unlocked(static_cast<long>(offset)); });
  return rc;
}

}  // namespace kv::dos

using namespace kv::dos;

extern "C" APIRET APIENTRY DosSetFileLocks(HFILE hFile, const FILELOCK *pflUnlock, const FILELOCK *pflLock,
                                           ULONG ulTimeout, ULONG flags) {
  std::unique_lock guard(layer_mutex());
  auto unlock_fault = pflUnlock != nullptr ? injected_failure(Op::unlock) : std::nullopt;
  auto lock_fault = pflLock != nullptr ? injected_failure(Op::lock) : std::nullopt;
  if (unlock_fault) return *unlock_fault;
  if (lock_fault) return *lock_fault;
  OpenFile *file = find_handle(hFile);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  if ((flags & ~static_cast<ULONG>(LOCK_SHARED | LOCK_ATOMIC)) != 0) return ERROR_INVALID_PARAMETER;
  std::optional<Range> unlock, lock;
  if (APIRET rc = to_range(pflUnlock, unlock)) return rc;
  if (APIRET rc = to_range(pflLock, lock)) return rc;
  // The printer has no bytes to share; locking it is allowed and does nothing.
  if (file->kind == OpenFile::Kind::printer) return NO_ERROR;
  // A lease (kv/lock_leases.h) is taken back by the same lock; any other
  // lock ends it first, and those that other handles keep of the same file.
  if (lock) {
    if (!unlock && take_back_lease(*file, lock->offset, lock->length, (flags & LOCK_SHARED) != 0)) return NO_ERROR;
    end_idle_leases(*file);
    end_leases_elsewhere(hFile, *file);
  }

  // An atomic switch of one range between exclusive and shared is a single
  // fcntl, which either converts the lock or leaves it as it was.
  bool switching = (flags & LOCK_ATOMIC) && unlock && lock && unlock->offset == lock->offset &&
                   unlock->length == lock->length && held(*file, *unlock) != file->locks.end();
  if (file->holding_unlocks) {
    if (unlock && !lock) {
      // Held back: still locked, unlocked for the caller.
      auto it = held(*file, *unlock);
      if (it == file->locks.end()) return ERROR_LOCK_VIOLATION;
      it->held_back = true;
      return NO_ERROR;
    }
    if (lock && !switching) {
      const bool shared = (flags & LOCK_SHARED) != 0;
      auto back = std::find_if(file->locks.begin(), file->locks.end(), [&](const LockedRange &r) {
        return r.held_back && lock->same(r) && r.shared == shared;
      });
      if (back != file->locks.end() && !unlock) {
        back->held_back = false;  // taken back without a call
        return NO_ERROR;
      }
      // One held back that the new lock overlaps goes first.
      Released released;
      release_held_back(
          *file, [&](const LockedRange &r) { return lock->overlaps(r); }, released);
    }
  }
  if (unlock && !switching) {
    if (APIRET rc = unlock_range(*file, *unlock)) return rc;
  }
  if (!lock) {
    if (unlock) {
      guard.unlock();
      unlocked(static_cast<long>(unlock->offset));
    }
    return NO_ERROR;
  }
  // A handle's locks neither nest nor merge: locking a range that overlaps
  // one this handle holds is refused at once, as no wait could end it.
  for (const auto &r : file->locks) {
    if (lock->overlaps(r) && !(switching && lock->same(r))) return ERROR_LOCK_VIOLATION;
  }
  return lock_range(guard, hFile, *lock, (flags & LOCK_SHARED) != 0, switching, ulTimeout);
}
