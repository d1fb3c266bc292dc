// Leases of exclusive locks (kv/lock_leases.h): kept for the caller, still
// locked for everyone else, taken back without a call, and ended by whatever
// would otherwise meet them: another lock of the file in this process, a
// close, the idle time.
#include <fcntl.h>
#include <kv/dos_calls.h>
#include <kv/lock_leases.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "dos_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr LONG kWhole = 0x7FFFFFF0L;

class LockLeases : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    // Long enough for any machine: a lease is kept, and lasts until the case
    // ends it.
    kv::dos::set_lease_times(std::chrono::minutes(1), std::chrono::minutes(1));
    a_ = open_rw("C:\\LEASED.IDX");
    b_ = open_rw("C:\\LEASED.IDX");
  }
  void TearDown() override {
    DosClose(a_);
    DosClose(b_);
    kv::dos::reset_leases();
    DosTest::TearDown();
  }
  static APIRET lock(HFILE h, LONG offset, LONG length, ULONG flags = 0) {
    FILELOCK range{offset, length};
    return DosSetFileLocks(h, nullptr, &range, 0, flags);
  }
  static APIRET unlock(HFILE h, LONG offset, LONG length) {
    FILELOCK range{offset, length};
    return DosSetFileLocks(h, &range, nullptr, 0, 0);
  }
  // Locks the whole file through a_ and lets go of it keeping the lease.
  void lease() {
    ASSERT_EQ(lock(a_, 0, kWhole), NO_ERROR);
    ASSERT_EQ(kv::dos::unlock_keeping_lease(a_, 0, kWhole), NO_ERROR);
    ASSERT_TRUE(kv::dos::holds_lease(a_));
  }
  HFILE a_ = 0, b_ = 0;
};

TEST_F(LockLeases, ALeaseStaysLockedAndIsTakenBackWithoutACall) {
  lease();
  EXPECT_EQ(unlock(a_, 0, kWhole), ERROR_LOCK_VIOLATION) << "unlocked for the caller";
  // Another program sees it locked: asked of the system itself (a handle of
  // this process would end the lease first).
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 1;
  const int fd = ::open(c("LEASED.IDX").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &probe), -1) << "still locked in the system";
  kv::dos::reset_syscall_count();
  ASSERT_EQ(lock(a_, 0, kWhole), NO_ERROR);
  EXPECT_EQ(kv::dos::syscall_count(), 0u);
  EXPECT_FALSE(kv::dos::holds_lease(a_));
  ASSERT_EQ(unlock(a_, 0, kWhole), NO_ERROR);
  EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &probe), 0) << "a plain unlock lets go for real";
  ::close(fd);
}

// What ends a lease: afterwards another handle of the file locks it at once.
TEST_F(LockLeases, ALeaseEndsBeforeWhateverWouldMeetIt) {
  const std::vector<std::pair<const char *, std::function<void()>>> endings = {
      {"a lock of the same file through another handle", [] {}},
      {"another lock through the same handle",
       [this] {
         ASSERT_EQ(lock(a_, 0, 16, LOCK_SHARED), NO_ERROR);
         ASSERT_EQ(unlock(a_, 0, 16), NO_ERROR);
       }},
      {"a shared lock of the same range",
       [this] {
         ASSERT_EQ(lock(a_, 0, kWhole, LOCK_SHARED), NO_ERROR);
         ASSERT_EQ(unlock(a_, 0, kWhole), NO_ERROR);
       }},
      {"the close of the handle",
       [this] {
         DosClose(a_);
         a_ = open_rw("C:\\LEASED.IDX");
       }},
      {"end_leases", [] { kv::dos::end_leases(); }},
      {"the idle time, ended by the layer's own thread",
       [this] {
         kv::dos::set_lease_times(std::chrono::microseconds(1), std::chrono::minutes(1));
         const auto give_up = Clock::now() + std::chrono::minutes(1);
         while (kv::dos::holds_lease(a_) && Clock::now() < give_up)
           std::this_thread::sleep_for(std::chrono::milliseconds(1));
         EXPECT_FALSE(kv::dos::holds_lease(a_));
         kv::dos::set_lease_times(std::chrono::minutes(1), std::chrono::minutes(1));
       }},
  };
  for (const auto &[what, end] : endings) {
    SCOPED_TRACE(what);
    lease();
    end();
    EXPECT_EQ(lock(b_, 0, kWhole), NO_ERROR);
    EXPECT_FALSE(kv::dos::holds_lease(a_));
    EXPECT_EQ(unlock(b_, 0, kWhole), NO_ERROR);
  }
}

// A shared lock, and a lock held past the limit, are let go of for real.
TEST_F(LockLeases, NoLeaseIsKeptOfASharedLockOrOneHeldPastTheLimit) {
  ASSERT_EQ(lock(a_, 0, kWhole, LOCK_SHARED), NO_ERROR);
  ASSERT_EQ(kv::dos::unlock_keeping_lease(a_, 0, kWhole), NO_ERROR);
  EXPECT_FALSE(kv::dos::holds_lease(a_));
  kv::dos::set_lease_times(std::chrono::minutes(1), kv::dos::kLeaseLimit);
  ASSERT_EQ(lock(a_, 0, kWhole), NO_ERROR);
  std::this_thread::sleep_for(kv::dos::kLeaseLimit);  // at least the limit
  ASSERT_EQ(kv::dos::unlock_keeping_lease(a_, 0, kWhole), NO_ERROR);
  EXPECT_FALSE(kv::dos::holds_lease(a_));
  EXPECT_EQ(lock(b_, 0, kWhole), NO_ERROR);
  EXPECT_EQ(unlock(b_, 0, kWhole), NO_ERROR);
}

}  // namespace
