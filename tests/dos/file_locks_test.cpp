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
  // It ends at all: nothing lets go of the range, so a wait that ignored its
  // time-out would never return. The bound is far beyond any machine's delay.
  EXPECT_LT(waited, std::chrono::seconds(60));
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

// Another process holds the lock until told to let go; a short time-out
// gives up meanwhile, a waiting lock gets the range once it is let go. The
// holder keeps the file open until the end, so only its unlock frees the
// range; the wait's time-out is far longer than any machine needs, so the
// lock is had on the release, not on the time-out.
TEST_F(FileLocks, LocksHoldBetweenProcesses) {
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(go[1]);
    HFILE mine = 0;
    ULONG action = 0;
    bool ok = DosOpen("C:\\LOCKED.IDX", &mine, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) == NO_ERROR;
    FILELOCK range{4128, 4096};
    ok = ok && DosSetFileLocks(mine, nullptr, &range, 0, 0) == NO_ERROR;
    char byte = ok ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    if (read(go[0], &byte, 1) != 1) _exit(2);
    DosSleep(100);  // lets the other side start waiting, most of the time
    DosSetFileLocks(mine, &range, nullptr, 0, 0);
    if (read(go[0], &byte, 1) != 0) _exit(2);  // open until the other side is done
    _exit(0);
  }
  close(ready[1]);
  close(go[0]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  ASSERT_EQ(byte, 'y');
  EXPECT_EQ(lock(a_, 4128, 4096, 20), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(lock(b_, 4200, 10, 0, LOCK_SHARED), ERROR_LOCK_VIOLATION);
  EXPECT_EQ(lock(a_, 32, 4096), NO_ERROR);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  EXPECT_EQ(lock(a_, 4128, 4096, 120000), NO_ERROR);
  close(go[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A waiting lock sleeps until the holder lets go and is had then, not at
// the next poll nor at its time-out: a few calls in all however long the
// other side holds the range.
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
    DosSetFileLocks(mine, &range, nullptr, 0, 0);
    if (write(released[1], "r", 1) != 1) _exit(2);
    DosSleep(500);
    _exit(0);
  }
  close(ready[1]);
  close(released[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  kv::dos::reset_syscall_count();
  EXPECT_EQ(lock(a_, 0, 32, 120000), NO_ERROR);  // had on the release: the time-out is far off
  const auto calls = kv::dos::syscall_count();
  ASSERT_EQ(read(released[0], &byte, 1), 1);
  EXPECT_LT(calls, 16u);  // polling every few milliseconds makes far more
  close(ready[0]);
  close(released[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
