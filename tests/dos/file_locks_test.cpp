// DosSetFileLocks: two handles of one process conflict as two programs do,
// shared and exclusive ranges, time-outs, ranges far beyond the end, and
// locks between processes.
#include <fcntl.h>
#include <kv/faults.h>
#include <kv/held_unlocks.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "dos_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

class FileLocks : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    a_ = open_rw("LOCKED.IDX");
    b_ = open_rw("locked.idx");
  }
  void TearDown() override {
    DosClose(a_);
    DosClose(b_);
    DosTest::TearDown();
  }
  static APIRET lock(HFILE h, LONG offset, LONG length, ULONG timeout = 0, ULONG flags = 0) {
    FILELOCK range{offset, length};
    return DosSetFileLocks(h, nullptr, &range, timeout, flags);
  }
  static APIRET unlock(HFILE h, LONG offset, LONG length) {
    FILELOCK range{offset, length};
    return DosSetFileLocks(h, &range, nullptr, 0, 0);
  }
  HFILE a_ = 0, b_ = 0;
};

TEST_F(FileLocks, ExclusiveRangesConflictBetweenHandlesOfOneProcess) {
  ASSERT_EQ(lock(a_, 32, 4096), NO_ERROR);
  EXPECT_EQ(lock(b_, 32, 4096), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(lock(b_, 4127, 1), ERROR_LOCK_VIOLATION);  // last byte overlaps
  EXPECT_EQ(lock(b_, 0, 33), ERROR_LOCK_VIOLATION);    // first byte overlaps
  EXPECT_EQ(lock(b_, 4128, 4096), NO_ERROR);           // the next node is free
  EXPECT_EQ(lock(b_, 0, 32), NO_ERROR);                // and so is the header
  ASSERT_EQ(unlock(a_, 32, 4096), NO_ERROR);
  EXPECT_EQ(lock(b_, 32, 4096), NO_ERROR);
}

TEST_F(FileLocks, SharedRangesShareAndExcludeWriters) {
  ASSERT_EQ(lock(a_, 100, 10, 0, LOCK_SHARED), NO_ERROR);
  EXPECT_EQ(lock(b_, 100, 10, 0, LOCK_SHARED), NO_ERROR);
  HFILE c = open_rw("LOCKED.IDX");
  EXPECT_EQ(lock(c, 105, 1), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(unlock(a_, 100, 10), NO_ERROR);
  EXPECT_EQ(lock(c, 105, 1), ERROR_LOCK_VIOLATION);  // b still shares it
  EXPECT_EQ(unlock(b_, 100, 10), NO_ERROR);
  EXPECT_EQ(lock(c, 105, 1), NO_ERROR);
  EXPECT_EQ(lock(a_, 100, 10, 0, LOCK_SHARED), ERROR_LOCK_VIOLATION);
  DosClose(c);
}

TEST_F(FileLocks, AHandleNeitherNestsNorUnlocksWhatItDoesNotHold) {
  ASSERT_EQ(lock(a_, 0, 32), NO_ERROR);
  EXPECT_EQ(lock(a_, 0, 32), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(lock(a_, 16, 32), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(unlock(a_, 0, 16), ERROR_LOCK_VIOLATION);  // not the range locked
  EXPECT_EQ(unlock(b_, 0, 32), ERROR_LOCK_VIOLATION);  // another handle's lock
  EXPECT_EQ(unlock(a_, 0, 32), NO_ERROR);
  EXPECT_EQ(unlock(a_, 0, 32), ERROR_LOCK_VIOLATION);
}

// Unlocks held back stay locked for everyone else until they are released;
// the holder sees them unlocked, takes them back without a call, and an
// overlapping lock of its own lets the held one go first.
TEST_F(FileLocks, HeldBackUnlocksStayLockedUntilReleased) {
  kv::dos::hold_unlocks(a_);
  ASSERT_EQ(lock(a_, 0x7FFFFFF0L, 1), NO_ERROR);
  ASSERT_EQ(lock(a_, 32, 4096), NO_ERROR);
  ASSERT_EQ(unlock(a_, 32, 4096), NO_ERROR);
  EXPECT_EQ(lock(b_, 32, 4096), ERROR_LOCK_VIOLATION) << "still locked for another";
  EXPECT_EQ(unlock(a_, 32, 4096), ERROR_LOCK_VIOLATION) << "unlocked for the holder";
  kv::dos::reset_syscall_count();
  EXPECT_EQ(lock(a_, 32, 4096), NO_ERROR);
  EXPECT_EQ(kv::dos::syscall_count(), 0u) << "taken back without a call";
  ASSERT_EQ(unlock(a_, 32, 4096), NO_ERROR);
  ASSERT_EQ(lock(a_, 0, 16), NO_ERROR);
  ASSERT_EQ(unlock(a_, 0, 16), NO_ERROR);
  EXPECT_EQ(lock(a_, 0, 4), NO_ERROR) << "overlapping: the held one goes first";
  ASSERT_EQ(unlock(a_, 0, 4), NO_ERROR);
  EXPECT_EQ(lock(b_, 4, 12), NO_ERROR);
  ASSERT_EQ(unlock(b_, 4, 12), NO_ERROR);
  ASSERT_EQ(unlock(a_, 0x7FFFFFF0L, 1), NO_ERROR);
  kv::dos::reset_syscall_count();
  EXPECT_EQ(kv::dos::release_held_unlocks(a_), NO_ERROR);
  EXPECT_EQ(kv::dos::syscall_count(), 1u) << "every range in one call";
  EXPECT_EQ(lock(b_, 32, 4096), NO_ERROR);
  EXPECT_EQ(lock(b_, 0x7FFFFFF0L, 1), NO_ERROR);

  // A lock the holder keeps is not let go of with the rest.
  ASSERT_EQ(unlock(b_, 32, 4096), NO_ERROR);
  kv::dos::hold_unlocks(a_);
  ASSERT_EQ(lock(a_, 0, 32), NO_ERROR);
  ASSERT_EQ(lock(a_, 32, 4096), NO_ERROR);
  ASSERT_EQ(unlock(a_, 32, 4096), NO_ERROR);
  EXPECT_EQ(kv::dos::release_held_unlocks(a_), NO_ERROR);
  EXPECT_EQ(lock(b_, 32, 4096), NO_ERROR);
  EXPECT_EQ(lock(b_, 0, 32), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(unlock(a_, 0, 32), NO_ERROR) << "and stays the holder's to unlock";
}

TEST_F(FileLocks, RangesFarBeyondTheEndLock) {
  const LONG reserved = 0x7FFFFF00L;
  ASSERT_EQ(lock(a_, reserved, 16), NO_ERROR);
  EXPECT_EQ(lock(b_, reserved + 8, 1), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(lock(b_, 0, 4096), NO_ERROR);
  EXPECT_EQ(std::filesystem::file_size(c("LOCKED.IDX")), 0u);
  EXPECT_EQ(unlock(a_, reserved, 16), NO_ERROR);
}

TEST_F(FileLocks, BadRangesAndFlagsAreRefusedAndEmptyRangesAreNothing) {
  EXPECT_EQ(lock(a_, -1, 10), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(lock(a_, 0, -10), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(lock(a_, 0, 10, 0, 0x100), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(lock(a_, 50, 0), NO_ERROR);
  EXPECT_EQ(lock(b_, 0, 1000), NO_ERROR);  // the empty range locked nothing
}

TEST_F(FileLocks, UnlockThenLockInOneCallAndAtomicSwitch) {
  ASSERT_EQ(lock(a_, 0, 10), NO_ERROR);
  FILELOCK first{0, 10}, second{20, 10};
  ASSERT_EQ(DosSetFileLocks(a_, &first, &second, 0, 0), NO_ERROR);
  EXPECT_EQ(lock(b_, 0, 10), NO_ERROR);
  EXPECT_EQ(lock(b_, 20, 10), ERROR_LOCK_VIOLATION);
  // Exclusive to shared in place: readers come in, writers stay out.
  ASSERT_EQ(DosSetFileLocks(a_, &second, &second, 0, LOCK_SHARED | LOCK_ATOMIC), NO_ERROR);
  HFILE c = open_rw("LOCKED.IDX");
  EXPECT_EQ(lock(c, 20, 10, 0, LOCK_SHARED), NO_ERROR);
  EXPECT_EQ(lock(b_, 25, 1), ERROR_LOCK_VIOLATION);
  // Back to exclusive fails while c shares the range, and keeps the shared lock.
  EXPECT_EQ(DosSetFileLocks(a_, &second, &second, 0, LOCK_ATOMIC), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(unlock(a_, 20, 10), NO_ERROR);
  DosClose(c);
}

TEST_F(FileLocks, TimeOutWaitsThenFails) {
  ASSERT_EQ(lock(a_, 0, 32), NO_ERROR);
  auto start = Clock::now();
  EXPECT_EQ(lock(b_, 0, 32, 60), ERROR_LOCK_VIOLATION);
  auto waited = Clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(60));
  EXPECT_LT(waited, std::chrono::milliseconds(1000));
  // No time-out: one try, no sleeping.
  kv::dos::reset_syscall_count();
  EXPECT_EQ(lock(b_, 0, 32, 0), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(kv::dos::syscall_count(), 1u);
}

TEST_F(FileLocks, CloseReleasesTheHandlesLocks) {
  ASSERT_EQ(lock(a_, 0, 32), NO_ERROR);
  ASSERT_EQ(lock(a_, 64, 32, 0, LOCK_SHARED), NO_ERROR);
  ASSERT_EQ(DosClose(a_), NO_ERROR);
  a_ = 0;
  EXPECT_EQ(lock(b_, 0, 96), NO_ERROR);
}

// Another process holds the lock for a while, then lets go; a waiting lock
// gets it within its time-out, a short time-out gives up.
TEST_F(FileLocks, LocksHoldBetweenProcesses) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HFILE mine = 0;
    ULONG action = 0;
    bool ok = DosOpen("C:\\LOCKED.IDX", &mine, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) == NO_ERROR;
    FILELOCK range{4128, 4096};
    ok = ok && DosSetFileLocks(mine, nullptr, &range, 0, 0) == NO_ERROR;
    char byte = ok ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    DosSleep(300);
    DosSetFileLocks(mine, &range, nullptr, 0, 0);
    DosSleep(1000);  // keeps the file open: only the unlock can free the range in time
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  ASSERT_EQ(byte, 'y');
  EXPECT_EQ(lock(a_, 4128, 4096, 20), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(lock(b_, 4200, 10, 0, LOCK_SHARED), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(lock(a_, 32, 4096), NO_ERROR);
  auto start = Clock::now();
  EXPECT_EQ(lock(a_, 4128, 4096, 5000), NO_ERROR);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A waiting lock sleeps until the holder lets go and is had at once then,
// not at the next poll: a few calls in all however long the other side
// holds the range.
TEST_F(FileLocks, AWaitEndsWhenTheOtherSideUnlocks) {
  int ready[2], released[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(released), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HFILE mine = 0;
    ULONG action = 0;
    bool ok = DosOpen("C:\\LOCKED.IDX", &mine, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) == NO_ERROR;
    FILELOCK range{0, 32};
    ok = ok && DosSetFileLocks(mine, nullptr, &range, 0, 0) == NO_ERROR;
    char byte = ok ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    DosSleep(400);
    const auto at = Clock::now().time_since_epoch().count();
    DosSetFileLocks(mine, &range, nullptr, 0, 0);
    if (write(released[1], &at, sizeof at) != sizeof at) _exit(2);
    DosSleep(500);
    _exit(0);
  }
  close(ready[1]);
  close(released[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  kv::dos::reset_syscall_count();
  EXPECT_EQ(lock(a_, 0, 32, 2000), NO_ERROR);
  const auto got = Clock::now();
  const auto calls = kv::dos::syscall_count();
  Clock::rep at = 0;
  ASSERT_EQ(read(released[0], &at, sizeof at), static_cast<ssize_t>(sizeof at));
  EXPECT_LT(calls, 16u);  // polling every few milliseconds makes far more
  EXPECT_LT(got - Clock::time_point(Clock::duration(at)), std::chrono::milliseconds(200));
  close(ready[0]);
  close(released[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
