// A look-up that meets another program's insertion or deletion under way
// waits for it to end and reads without the lock, so that it neither blocks
// in the kernel nor holds up the writer's next lock; a change that outlasts
// the wait (a writer that died half way) sends it to the lock, which puts
// things right.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <kv/index_tuning.h>
#include <korvane/operation_lock.h>
#include <kv/dos_calls.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "child_processes.h"
#include "index_fixture.h"

namespace {

using namespace kvtest;

constexpr unsigned kWidth = 10;
constexpr std::size_t kVersionAt = 4;  // the version word of NAME.SHM

long look_up(int i) { return locate_index(0, IndexTest::key(numbered(i), kWidth)); }

// The shared state's words of a file, mapped as another program maps them.
class SharedWords {
 public:
  explicit SharedWords(const std::string &host) {
    const int fd = ::open(host.c_str(), O_RDWR);
    if (fd < 0) return;
    void *at = mmap(nullptr, 16, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (at != MAP_FAILED) base_ = static_cast<unsigned char *>(at);
  }
  ~SharedWords() {
    if (base_ != nullptr) munmap(base_, 16);
  }
  SharedWords(const SharedWords &) = delete;
  SharedWords &operator=(const SharedWords &) = delete;
  bool mapped() const { return base_ != nullptr; }
  std::atomic_ref<std::uint32_t> version() const {
    return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t *>(base_ + kVersionAt));
  }

 private:
  unsigned char *base_ = nullptr;
};

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() {
    for (const int f : fd) ::close(f);
  }
  void send() const { EXPECT_EQ(::write(fd[1], "x", 1), 1); }
  bool receive() const {
    char c = 0;
    return ::read(fd[0], &c, 1) == 1;
  }
};

class WaitingReaderTest : public IndexTest {
 protected:
  void TearDown() override {
    kv::idx::set_writer_wait(kv::idx::kDefaultWriterWait);
    IndexTest::TearDown();
  }
};

// Another program holds the whole file, as an insertion does, and is in the
// middle of its change; it ends the change while it still holds the lock.
// The look-up gets its record without a system call: it never asked for the
// lock, which it could not have had before the writer let go.
TEST_F(WaitingReaderTest, ALookUpWaitsForAChangeUnderWayAndTakesNoLock) {
  create(0, "WAIT.IDX", kWidth);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), kWidth), i, 0), 0);
  ASSERT_EQ(look_up(7), 7);  // maps the file and its shared state
  const Pipe changing, end_change, let_go;
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    open(0, "WAIT.IDX");
    const HFILE h = RDBMS[0].Handle;
    if (lock(h, 0, KV_WHOLE_FILE_LOCK_BYTES) != NO_ERROR) _exit(10);
    const SharedWords words(host("WAIT.IDX.SHM"));
    if (!words.mapped()) _exit(11);
    const std::uint32_t even = words.version().load();
    words.version().store(even | 1U);
    changing.send();
    if (!end_change.receive()) _exit(12);
    words.version().store((even | 1U) + 1U);
    if (!let_go.receive()) _exit(13);
    _exit(unlock(h, 0, KV_WHOLE_FILE_LOCK_BYTES) == NO_ERROR ? 0 : 14);
  }
  ASSERT_TRUE(changing.receive());
  // Long enough for any machine: the change ends at the writer's pace.
  kv::idx::set_writer_wait(std::chrono::minutes(1));
  // The change is mostly still under way when the look-up begins (that is
  // what this shows); any order of the two passes.
  std::thread ender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    end_change.send();
  });
  kv::dos::reset_syscall_count();
  const long found = look_up(321);
  const auto calls = kv::dos::syscall_count();
  ender.join();
  let_go.send();
  kvtest::expect_children_succeed({writer});
  EXPECT_EQ(found, 321);
  EXPECT_EQ(calls, 0u);
}

// A writer that died in the middle of its change (the version left odd, no
// lock held): the look-up waits its while, then takes the lock, which
// settles the version; the next look-up needs no call again.
TEST_F(WaitingReaderTest, AChangeLeftHalfWayIsSettledByTheLock) {
  create(0, "DEAD.IDX", kWidth);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), kWidth), i, 0), 0);
  ASSERT_EQ(look_up(7), 7);
  const SharedWords words(host("DEAD.IDX.SHM"));
  ASSERT_TRUE(words.mapped());
  words.version().store(words.version().load() | 1U);
  kv::idx::set_writer_wait(std::chrono::microseconds(50));
  kv::dos::reset_syscall_count();
  EXPECT_EQ(look_up(123), 123);
  EXPECT_EQ(kv::dos::syscall_count(), 3u);  // the operation lock, the size learned, the release
  EXPECT_EQ(words.version().load() & 1U, 0u);
  kv::dos::reset_syscall_count();
  EXPECT_EQ(look_up(124), 124);
  EXPECT_EQ(kv::dos::syscall_count(), 0u);
}

}  // namespace
