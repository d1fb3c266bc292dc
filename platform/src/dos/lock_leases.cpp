// Leases of exclusive locks (kv/lock_leases.h): the handles that keep one,
// and the thread that ends those left idle.
#include <fcntl.h>
#include <kv/lock_leases.h>
#include <os2dos.h>
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "drive_table.h"
#include "fault_points.h"
#include "host_calls.h"
#include "lease_table.h"

namespace kv::dos {
namespace {

using Clock = std::chrono::steady_clock;
using Lease = LockedRange::Lease;

// Under layer_mutex(), but for `exiting`.
struct Leases {
  std::vector<HFILE> handles;  // the handles that keep a lease, idle or taken back
  std::condition_variable wake;
  bool started = false;  // the thread runs
  bool asleep = false;   // it sleeps until a lease is kept
  bool failed = false;   // no thread could be had: no lease is kept
  std::atomic<bool> exiting{false};
  Clock::duration idle = kLeaseIdle;
  Clock::duration limit = kLeaseLimit;
};

// Never destroyed: the thread may wake while the program's statics go.
Leases &leases() {
  static Leases *const table = new Leases;
  return *table;
}

std::atomic<WaitBegins> g_begins{nullptr};
std::atomic<WaitEnds> g_ends{nullptr};

// How long a lease let go of at its limit stays free before its holder may
// lock again.
constexpr auto kHandOver = std::chrono::microseconds(30);

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

bool same_range(const LockedRange &r, off_t offset, off_t length) { return r.offset == offset && r.length == length; }

bool has_idle_lease(const OpenFile &file) {
  return std::any_of(file.locks.begin(), file.locks.end(), [](const LockedRange &r) { return r.lease == Lease::idle; });
}

// The range unlocked in the system: the handle is no longer the file's sole
// writer.
void unlock_for_real(OpenFile &file, const LockedRange &r) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = r.offset;
  fl.l_len = r.length;
  (void)host::fcntl_lock(file.fd, F_OFD_SETLK, &fl);
  file.sole_writer = false;
  file.sole_size = -1;
}

// Ends the idle leases of file that `ends` picks.
template <typename Ends>
void end_idle(OpenFile &file, Ends &&ends) {
  for (auto it = file.locks.begin(); it != file.locks.end();) {
    if (it->lease == Lease::idle && ends(*it)) {
      unlock_for_real(file, *it);
      it = file.locks.erase(it);
    } else {
      ++it;
    }
  }
}

void end_every_idle(OpenFile &file) {
  end_idle(file, [](const LockedRange &) { return true; });
}

bool same_file(OpenFile &a, OpenFile &b) {
  for (OpenFile *f : {&a, &b}) {
    if (f->identity_known) continue;
    struct stat st {};
    if (host::fstat(f->fd, &st) != 0) return true;  // not known: as if it were
    f->device = st.st_dev;
    f->inode = st.st_ino;
    f->identity_known = true;
  }
  return a.device == b.device && a.inode == b.inode;
}

// Ends the leases idle for the idle time by now; the time of the next end
// (nullopt: no lease is left). A lease taken back is looked at again one
// idle time on.
std::optional<Clock::time_point> end_expired(Clock::time_point now) {
  Leases &l = leases();
  std::optional<Clock::time_point> next;
  const auto sooner = [&](Clock::time_point t) { next = next ? std::min(*next, t) : t; };
  std::erase_if(l.handles, [&](HFILE h) {
    OpenFile *file = find_handle(h);
    if (file == nullptr) return true;
    end_idle(*file, [&](const LockedRange &r) { return now - r.idle_since >= l.idle; });
    bool kept = false;
    for (const LockedRange &r : file->locks) {
      if (r.lease == Lease::none) continue;
      sooner(r.lease == Lease::idle ? r.idle_since + l.idle : now + l.idle);
      kept = true;
    }
    return !kept;
  });
  return next;
}

void end_all() {
  Leases &l = leases();
  for (const HFILE h : l.handles)
    if (OpenFile *file = find_handle(h)) {
      end_every_idle(*file);
      for (LockedRange &r : file->locks) r.lease = Lease::none;  // taken back: an operation's lock now
    }
  l.handles.clear();
}

// Its calls are the process's own, made on no caller's behalf: not counted.
void run_thread() {
  host::leave_calls_uncounted();
  std::unique_lock guard(layer_mutex());
  Leases &l = leases();
  while (!l.exiting.load()) {
    if (const auto next = end_expired(Clock::now())) {
      l.wake.wait_until(guard, *next);
    } else {
      l.asleep = true;
      l.wake.wait(guard);
      l.asleep = false;
    }
  }
}

// No lease survives into a child: it would share it with its parent. Nor
// is one kept later through a descriptor open now, on either side: the
// lock of a description both processes share is both processes' lock (a
// lock through it would be granted to each at once), and it lasts while
// either keeps the description open.
void before_fork() {
  layer_mutex().lock();
  end_all();
  for_each_open_file([](OpenFile &file) { file.forked = true; });
}

void after_fork_in_parent() { layer_mutex().unlock(); }

void after_fork_in_child() {
  Leases &l = leases();
  l.started = false;
  l.asleep = false;
  // Its waiters were threads of the parent.
  new (&l.wake) std::condition_variable;
  layer_mutex().unlock();
}

// At exit, the leases end before the descriptors do, and the thread looks at
// nothing more. A program that exits from inside the layer (a signal) leaves
// them to the system.
void at_exit() {
  Leases &l = leases();
  l.exiting.store(true);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (layer_mutex().try_lock()) {
      end_all();
      l.wake.notify_all();
      layer_mutex().unlock();
      return;
    }
    std::this_thread::yield();
  }
}

// A lease kept by handle, in the table; false when there can be none (no
// thread to end it).
bool lease_kept(HFILE handle) {
  Leases &l = leases();
  if (l.failed || l.exiting.load() || l.idle <= Clock::duration::zero()) return false;
  if (!l.started) {
    static const bool registered =
        ::pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child) == 0 && std::atexit(at_exit) == 0;
    try {
      if (!registered) throw std::bad_alloc();
      std::thread(run_thread).detach();
      l.started = true;
    } catch (...) {
      l.failed = true;
      return false;
    }
  }
  if (std::find(l.handles.begin(), l.handles.end(), handle) == l.handles.end()) l.handles.push_back(handle);
  if (l.asleep) l.wake.notify_one();
  return true;
}

}  // namespace

bool take_back_lease(OpenFile &file, off_t offset, off_t length, bool shared) {
  if (shared) return false;
  for (LockedRange &r : file.locks)
    if (r.lease == Lease::idle && same_range(r, offset, length)) {
      r.lease = Lease::taken;
      return true;
    }
  return false;
}

void end_idle_leases(OpenFile &file) {
  if (has_idle_lease(file)) end_every_idle(file);
}

void end_leases_elsewhere(HFILE handle, OpenFile &file) {
  for (const HFILE h : leases().handles) {
    if (h == handle) continue;
    OpenFile *other = find_handle(h);
    if (other != nullptr && has_idle_lease(*other) && same_file(file, *other)) end_every_idle(*other);
  }
}

void forget_leases(HFILE handle) { std::erase(leases().handles, handle); }

WaitNotice::WaitNotice(HFILE handle) : handle_(handle) {
  if (const WaitBegins begins = g_begins.load(std::memory_order_acquire)) token_ = begins(handle);
}

void WaitNotice::end() {
  if (const WaitEnds ends = g_ends.load(std::memory_order_acquire); ends != nullptr && token_ != nullptr)
    ends(handle_, token_);
  token_ = nullptr;
}

APIRET unlock_keeping_lease(HFILE handle, long offset, long length) {
  std::unique_lock guard(layer_mutex());
  OpenFile *file = find_handle(handle);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  const auto now = Clock::now();
  auto it = std::find_if(file->locks.begin(), file->locks.end(), [&](const LockedRange &r) {
    return !r.held_back && r.lease != Lease::idle && same_range(r, offset, length);
  });
  const bool keep = it != file->locks.end() && !it->shared && !file->holding_unlocks && !file->forked &&
                    file->kind == OpenFile::Kind::file && now - it->since < leases().limit;
  if (keep && lease_kept(handle)) {
    if (auto fault = injected_failure(Op::unlock)) return *fault;
    it->lease = Lease::idle;
    it->idle_since = now;
    guard.unlock();
    unlocked(offset);
    return NO_ERROR;
  }
  // Let go of for real: as the file's sole writer too.
  const bool at_limit = it != file->locks.end() && !it->shared && now - it->since >= leases().limit;
  file->sole_writer = false;
  file->sole_size = -1;
  if (it != file->locks.end()) it->lease = Lease::none;
  guard.unlock();
  const FILELOCK range{offset, length};
  const APIRET rc = DosSetFileLocks(handle, &range, nullptr, 0, 0);
  // A program waiting in the system without saying so is woken now, and
  // needs a moment to run: the caller's next lock would otherwise be there
  // first every time.
  if (rc == NO_ERROR && at_limit) {
    const auto until = Clock::now() + kHandOver;
    while (Clock::now() < until) pause();
  }
  return rc;
}

void end_leases() {
  std::lock_guard guard(layer_mutex());
  end_all();
}

void reset_leases() {
  std::lock_guard guard(layer_mutex());
  end_all();
  leases().idle = kLeaseIdle;
  leases().limit = kLeaseLimit;
}

bool holds_lease(HFILE handle) {
  std::lock_guard guard(layer_mutex());
  const OpenFile *file = find_handle(handle);
  return file != nullptr && has_idle_lease(*file);
}

void set_lease_times(std::chrono::microseconds idle, std::chrono::microseconds limit) {
  std::lock_guard guard(layer_mutex());
  Leases &l = leases();
  l.idle = idle;
  l.limit = limit;
  if (idle <= std::chrono::microseconds::zero()) end_all();
  l.wake.notify_one();
}

void set_lock_wait_notice(WaitBegins begins, WaitEnds ends) {
  g_ends.store(ends, std::memory_order_release);
  g_begins.store(begins, std::memory_order_release);
}

}  // namespace kv::dos
