// Leases of an index's lock between programs: a writer that ends its
// operation keeps the lock while nobody waits, and still never keeps anyone
// out for long: not when it pauses, not when it keeps writing, not in a
// child it forks, not once it is killed.
#include <fcntl.h>
#include <korvane/operation_lock.h>
#include <kv/dos_calls.h>
#include <kv/lock_leases.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <thread>

#include "child_processes.h"
#include "index_fixture.h"

namespace {

using namespace kvtest;
using Clock = std::chrono::steady_clock;

constexpr unsigned kWidth = 10;

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() {
    for (const int f : fd) ::close(f);
  }
  void send(char c = 'x') const { EXPECT_EQ(::write(fd[1], &c, 1), 1); }
  char receive() const {
    char c = 0;
    return ::read(fd[0], &c, 1) == 1 ? c : '\0';
  }
};

// Where a case looks at a lease, it makes the lease's idle time and limit
// long enough for any machine (kv::dos::set_lease_times): kept for sure.
class LeaseTest : public IndexTest {
 protected:
  void TearDown() override {
    kv::dos::reset_leases();
    IndexTest::TearDown();
  }
  static int insert(int i) { return avl_insert(0, key(numbered(i), kWidth), i, 0); }
  // Inserts i, trying again while the lock is not granted, up to a deadline
  // no machine reaches.
  static int insert_patiently(int i) {
    const auto give_up = Clock::now() + std::chrono::minutes(1);
    int rc = insert(i);
    while (rc != 0 && Clock::now() < give_up) rc = insert(i);
    return rc;
  }
  static long look_up(int i) { return locate_index(0, key(numbered(i), kWidth)); }
  // A lock of the whole file through a handle of its own, refused at once or
  // granted.
  APIRET lock_whole_at_once(const std::string &name) {
    const HFILE h = open_file(name, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW);
    const FILELOCK range{0, KV_WHOLE_FILE_LOCK_BYTES};
    const APIRET rc = DosSetFileLocks(h, nullptr, &range, 0, 0);
    DosClose(h);
    return rc;
  }
};

// The holder pauses (it waits for its children, calling nothing) right after
// its insertion: its lease ends by itself, and both a program that says it
// waits and one that waits in the system without saying so (as a program of
// an older release does) get in.
TEST_F(LeaseTest, AWriterThatPausesKeepsNobodyOut) {
  create(0, "PAUSED.IDX", kWidth);
  Pipe go;
  std::vector<pid_t> children;
  for (const bool says_so : {true, false}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(120);  // a lock never granted ends the child, not the test run
      open(0, "PAUSED.IDX");
      if (go.receive() == '\0') _exit(10);
      if (says_so) _exit(insert_patiently(2) == 0 ? 0 : 11);
      const int fd = ::open(host("PAUSED.IDX").c_str(), O_RDWR | O_CLOEXEC);
      struct flock whole {};
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      whole.l_len = KV_WHOLE_FILE_LOCK_BYTES;
      _exit(fd >= 0 && ::fcntl(fd, F_OFD_SETLKW, &whole) == 0 ? 0 : 12);
    }
    children.push_back(pid);
  }
  // A handle of this process alone (one open across a fork keeps no lease).
  open(0, "PAUSED.IDX");
  kv::dos::set_lease_times(std::chrono::minutes(1), std::chrono::minutes(1));
  ASSERT_EQ(insert(1), 0);
  ASSERT_TRUE(kv::dos::holds_lease(RDBMS[0].Handle));
  // From now on the lease ends once idle for its while, by itself.
  kv::dos::set_lease_times(kv::dos::kLeaseIdle, kv::dos::kLeaseLimit);
  go.send();
  go.send();
  kvtest::expect_children_succeed(children);
  EXPECT_EQ(look_up(1), 1);
  EXPECT_EQ(look_up(2), 2);
  EXPECT_EQ(problems(0), "");
}

struct Progress {
  std::atomic<int> done{0};
  std::atomic<bool> stop{false};
};

// A writer that never stops: a program that says it waits is let in at the
// writer's next operation end, for every one of its insertions; one that
// waits in the system without saying so, once the writer's lease reaches
// its limit.
TEST_F(LeaseTest, WaitersGetInBesideAWriterThatKeepsWriting) {
  create(0, "BUSY.IDX", kWidth);
  void *shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto *progress = new (shared) Progress{};
  constexpr int kWaiterKeys = 200;
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    open(0, "BUSY.IDX");
    for (int j = 0; !progress->stop.load(); ++j) {
      if (insert(1000000 + j) != 0) _exit(10);
      progress->done.store(j + 1);
    }
    _exit(0);
  }
  const pid_t waiter = fork();
  ASSERT_GE(waiter, 0);
  if (waiter == 0) {
    open(0, "BUSY.IDX");
    const auto give_up = Clock::now() + std::chrono::minutes(1);
    while (progress->done.load() < 100 && Clock::now() < give_up) std::this_thread::yield();
    for (int i = 0; i < kWaiterKeys; ++i)
      if (insert(i) != 0) _exit(20);
    _exit(progress->done.load() >= 100 ? 0 : 21);
  }
  kvtest::expect_children_succeed({waiter});
  const pid_t silent = fork();
  ASSERT_GE(silent, 0);
  if (silent == 0) {
    alarm(120);  // a lock never granted ends the child, not the test run
    const int fd = ::open(host("BUSY.IDX").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) _exit(30);
    for (int i = 0; i < 20; ++i) {
      struct flock whole {};
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      whole.l_len = KV_WHOLE_FILE_LOCK_BYTES;
      if (::fcntl(fd, F_OFD_SETLKW, &whole) != 0) _exit(31);
      whole.l_type = F_UNLCK;
      if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) _exit(32);
    }
    _exit(0);
  }
  kvtest::expect_children_succeed({silent});
  progress->stop.store(true);
  kvtest::expect_children_succeed({writer});
  open(0, "BUSY.IDX");
  for (int i = 0; i < kWaiterKeys; ++i) ASSERT_EQ(look_up(i), i) << i;
  EXPECT_EQ(look_up(1000000 + progress->done.load() - 1), 1000000 + progress->done.load() - 1);
  EXPECT_EQ(problems(0), "");
  munmap(shared, sizeof(Progress));
}

// A fork while a lease is held: the lease ends before it, in the parent and
// the child alike, and no lease is kept again through the handle both now
// share; the child's insertion through it locks for real.
TEST_F(LeaseTest, AForkEndsTheLeaseAndNeitherSideKeepsOneThroughTheSharedHandle) {
  kv::dos::set_lease_times(std::chrono::minutes(1), std::chrono::minutes(1));
  create(0, "FORKED.IDX", kWidth);
  ASSERT_EQ(insert(1), 0);
  const HFILE shared = RDBMS[0].Handle;
  ASSERT_TRUE(kv::dos::holds_lease(shared));
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (kv::dos::holds_lease(shared)) _exit(10);
    if (lock_whole_at_once("FORKED.IDX") != NO_ERROR) _exit(11);
    kv::dos::reset_syscall_count();
    if (insert(2) != 0) _exit(12);
    if (kv::dos::syscall_count() == 0) _exit(13);
    _exit(kv::dos::holds_lease(shared) ? 14 : 0);
  }
  EXPECT_FALSE(kv::dos::holds_lease(shared));
  kvtest::expect_children_succeed({child});
  ASSERT_EQ(insert(3), 0);
  EXPECT_FALSE(kv::dos::holds_lease(shared));
  for (const int i : {1, 2, 3}) EXPECT_EQ(look_up(i), i);
  EXPECT_EQ(problems(0), "");
}

// A writer killed while it keeps a lease: the system lets go of its locks
// with its descriptors, and the next program locks and writes at once.
TEST_F(LeaseTest, AWriterKilledWhileItKeepsALeaseLeavesTheIndexUsable) {
  create(0, "KILLED.IDX", kWidth);
  Pipe holding;
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    kv::dos::set_lease_times(std::chrono::minutes(1), std::chrono::minutes(1));
    open(0, "KILLED.IDX");
    for (int i = 0; i < 300; ++i)
      if (insert(i) != 0) _exit(10);
    holding.send(kv::dos::holds_lease(RDBMS[0].Handle) ? 'y' : 'n');
    pause();
    _exit(11);
  }
  ASSERT_EQ(holding.receive(), 'y');
  ASSERT_EQ(kill(writer, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(lock_whole_at_once("KILLED.IDX"), NO_ERROR);
  open(0, "KILLED.IDX");
  ASSERT_EQ(insert(300), 0);
  for (int i = 0; i <= 300; ++i) ASSERT_EQ(look_up(i), i) << i;
  EXPECT_EQ(problems(0), "");
}

// A waiter's word left by a program that died while it waited keeps leases
// from being kept only until a holder finds the program gone; a living
// waiter's word stays, and no lease is kept beside it.
TEST_F(LeaseTest, AWaiterThatDiedIsForgottenALivingOneIsNot) {
  kv::dos::set_lease_times(std::chrono::minutes(1), std::chrono::minutes(1));
  create(0, "WAITERS.IDX", kWidth);
  Pipe end;
  const pid_t living = fork();
  ASSERT_GE(living, 0);
  if (living == 0) _exit(end.receive() == '\0' ? 0 : 0);
  const pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  open(0, "WAITERS.IDX");  // a handle of this process alone
  ASSERT_EQ(insert(0), 0);
  ASSERT_TRUE(kv::dos::holds_lease(RDBMS[0].Handle));
  const int fd = ::open(host("WAITERS.IDX.SHM").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  void *words = mmap(nullptr, 64, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  ASSERT_NE(words, MAP_FAILED);
  std::atomic_ref<std::uint32_t> slot(static_cast<std::uint32_t *>(words)[6]);  // the first waiter's, at 24
  int key = 1;
  for (const pid_t waiter : {living, dead}) {
    slot.store(static_cast<std::uint32_t>(waiter));
    // Looked at every few milliseconds at most: operations until then.
    const auto give_up = Clock::now() + std::chrono::minutes(1);
    while (slot.load() != 0 && Clock::now() < give_up && (waiter == dead || key < 20)) {
      ASSERT_EQ(insert(key++), 0);
      EXPECT_FALSE(kv::dos::holds_lease(RDBMS[0].Handle)) << "kept beside a waiter";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(slot.load(), waiter == dead ? 0U : static_cast<std::uint32_t>(living));
  }
  ASSERT_EQ(insert(key), 0);
  EXPECT_TRUE(kv::dos::holds_lease(RDBMS[0].Handle));
  end.send();
  kvtest::expect_children_succeed({living});
  munmap(words, 64);
}

}  // namespace
