// Leases of exclusive locks. A caller that lets go of an exclusive lock
// nobody else wants may keep it locked in the system as a lease: unlocked
// for the caller (unlocking it again is refused), still locked for every
// other program, and taken back without a system call by the caller's next
// lock of the same range through the same handle. A writer that locks and
// unlocks the same file for each of many short operations then makes no
// call for them; the system's lock is held whenever it writes, exactly as
// before.
//
// A lease ends for real (the range unlocked with a call):
// - when it has been idle (unlocked for the caller) for the lease's idle
//   time (kLeaseIdle), by a thread of the layer started at the first lease
//   and asleep until the earliest lease's end;
// - at the caller's unlock once the range has been locked continuously for
//   kLeaseLimit (unlock_keeping_lease unlocks then, and leaves the range
//   free a few microseconds before it returns), so that a program that
//   waits in the system without saying so still gets in;
// - before any other lock through the same handle, and before a lock
//   through another handle of the same file (the two would conflict as two
//   programs do);
// - before fork (a child shares the parent's locks through the descriptors
//   it inherits, and must never take one for its own), at exit, and at
//   end_leases.
// Closing the handle drops it with its other locks. While a lease of a
// range the caller held as the file's sole writer (set_sole_writer) lasts,
// the handle stays the sole writer, and the file's size learned stays
// known; when it ends, the handle is the sole writer no longer.
//
// The caller decides whether to keep a lease: only where nobody waits for
// the range. A program that is refused a lock at once and is about to wait
// for it is told to the caller's wait notice (set_lock_wait_notice), so
// that a program keeping a lease can learn of the wait.
#pragma once

#include <os2def.h>

#include <chrono>

namespace kv::dos {

inline constexpr std::chrono::microseconds kLeaseIdle{500};
inline constexpr std::chrono::milliseconds kLeaseLimit{5};

// Unlocks the range as DosSetFileLocks does, except that a range the handle
// holds exclusively, locked for less than the limit, stays locked as a
// lease. NO_ERROR, or what DosSetFileLocks would have returned.
APIRET unlock_keeping_lease(HFILE handle, long offset, long length);

// Ends every lease of the process for real.
void end_leases();
// The same, with the idle time and the limit as at the start
// (kv::reset_platform).
void reset_leases();

// Whether the handle keeps an idle lease now.
bool holds_lease(HFILE handle);

// The idle time and the limit of leases from now on (kLeaseIdle and
// kLeaseLimit at the start). For tests: times long enough for any machine,
// so that a lease is surely kept and still there when looked at. An idle
// time of zero keeps no lease at all.
void set_lease_times(std::chrono::microseconds idle, std::chrono::microseconds limit);

// Called by DosSetFileLocks when a lock through handle is refused at once
// and the call is going to wait: `begins` before the wait, `ends` with the
// handle and what `begins` returned once the wait is over, granted or not.
// Both are called with no lock of the layer held, and may call the layer
// (the handle may have been closed by another thread meanwhile).
using WaitBegins = void *(*)(HFILE handle);
using WaitEnds = void (*)(HFILE handle, void *token);
void set_lock_wait_notice(WaitBegins begins, WaitEnds ends);

}  // namespace kv::dos
