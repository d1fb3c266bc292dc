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
#include <kv/faults.h>
#include <kv/le32.h>
#include <kv/lock_leases.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "child_processes.h"
#include "index_fixture.h"

namespace {

using namespace kvtest;

constexpr unsigned kWidth = 10;
// NAME.SHM: the magic, the version word, the claimed change, the node
// slots, the quiet version.
constexpr std::size_t kMagicAt = 0;
constexpr std::size_t kVersionAt = 4;
constexpr std::size_t kClaimedAt = 16;
constexpr std::size_t kSlotsAt = 64;
constexpr std::size_t kSlots = 2048;
constexpr std::size_t kQuietAt = kSlotsAt + 4 * kSlots;
constexpr std::size_t kSharedBytes = kQuietAt + 64;
constexpr std::uint32_t kKvs2 = 0x3253564BU;  // "KVS2", an older release's magic
constexpr std::uint32_t kKvs3 = 0x3353564BU;

long look_up(int i) { return locate_index(0, IndexTest::key(numbered(i), kWidth)); }

// The shared state's words of a file, mapped as another program maps them.
class SharedWords {
 public:
  explicit SharedWords(const std::string &host) {
    const int fd = ::open(host.c_str(), O_RDWR);
    if (fd < 0) return;
    void *at = mmap(nullptr, kSharedBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (at != MAP_FAILED) base_ = static_cast<unsigned char *>(at);
  }
  ~SharedWords() {
    if (base_ != nullptr) munmap(base_, kSharedBytes);
  }
  SharedWords(const SharedWords &) = delete;
  SharedWords &operator=(const SharedWords &) = delete;
  bool mapped() const { return base_ != nullptr; }
  std::atomic_ref<std::uint32_t> magic() const { return at(kMagicAt); }
  std::atomic_ref<std::uint32_t> version() const { return at(kVersionAt); }
  std::atomic_ref<std::uint32_t> quiet() const { return at(kQuietAt); }
  // The words every look-up reads (the first cache line).
  std::string first_line() const { return std::string(reinterpret_cast<const char *>(base_), kSlotsAt); }
  std::atomic_ref<std::uint32_t> claimed() const { return at(kClaimedAt); }
  std::atomic_ref<std::uint32_t> node(long n) const {
    return at(kSlotsAt + 4 * (static_cast<std::size_t>(n) % kSlots));
  }
  // Begins a change as the index engine's insertions do: the version made
  // odd and claimed, so that look-ups read beside it by node.
  std::uint32_t claim() const {
    const std::uint32_t odd = version().load() | 1U;
    version().store(odd);
    claimed().store(odd);
    return odd;
  }
  void mark(long n) const { node(n).store(node(n).load() | 1U); }
  void unmark(long n) const { node(n).store((node(n).load() | 1U) + 1U); }

 private:
  std::atomic_ref<std::uint32_t> at(std::size_t offset) const {
    return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t *>(base_ + offset));
  }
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
  kv::dos::end_leases();  // the insertions' lease is over, as after any pause
  kv::dos::reset_syscall_count();
  EXPECT_EQ(look_up(123), 123);
  EXPECT_EQ(kv::dos::syscall_count(), 3u);  // the operation lock, the size learned, the release
  EXPECT_EQ(words.version().load() & 1U, 0u);
  kv::dos::reset_syscall_count();
  EXPECT_EQ(look_up(124), 124);
  EXPECT_EQ(kv::dos::syscall_count(), 0u);
}

// A writer in the middle of a claimed change (holding the whole file, the
// version odd) that is changing a node the look-up does not read: the
// look-up reads beside it, without waiting for the change to end and
// without a system call.
TEST_F(WaitingReaderTest, ALookUpReadsBesideAChangeOfOtherNodes) {
  create(0, "BESIDE.IDX", kWidth);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), kWidth), i, 0), 0);
  ASSERT_EQ(look_up(7), 7);
  const long elsewhere = static_cast<long>(kSlots) - 1;  // the slot of no node of this small index
  const Pipe changing, end_change;
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    open(0, "BESIDE.IDX");
    const HFILE h = RDBMS[0].Handle;
    if (lock(h, 0, KV_WHOLE_FILE_LOCK_BYTES) != NO_ERROR) _exit(10);
    const SharedWords words(host("BESIDE.IDX.SHM"));
    if (!words.mapped()) _exit(11);
    const std::uint32_t odd = words.claim();
    words.mark(elsewhere);
    changing.send();
    if (!end_change.receive()) _exit(12);
    words.unmark(elsewhere);
    words.version().store(odd + 1U);
    _exit(unlock(h, 0, KV_WHOLE_FILE_LOCK_BYTES) == NO_ERROR ? 0 : 14);
  }
  ASSERT_TRUE(changing.receive());
  const SharedWords words(host("BESIDE.IDX.SHM"));
  ASSERT_TRUE(words.mapped());
  kv::idx::set_writer_wait(std::chrono::minutes(1));
  // Should the look-up wait for the change after all, the change ends
  // after a generous while, and the look-up is seen to have waited.
  std::atomic<bool> looked{false};
  std::thread ender([&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!looked.load() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    end_change.send();
  });
  kv::dos::reset_syscall_count();
  const long found = look_up(321);
  const auto calls = kv::dos::syscall_count();
  const bool still_changing = (words.version().load() & 1U) != 0;
  looked.store(true);
  ender.join();
  kvtest::expect_children_succeed({writer});
  EXPECT_EQ(found, 321);
  EXPECT_EQ(calls, 0u);
  EXPECT_TRUE(still_changing) << "the look-up waited for the change to end";
}

// The same writer changing the root, which every look-up reads: the look-up
// waits for that node alone, and reads once the writer is done with it,
// the change of the file still under way.
TEST_F(WaitingReaderTest, ALookUpWaitsForTheNodeAWriterIsChanging) {
  create(0, "NODE.IDX", kWidth);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), kWidth), i, 0), 0);
  ASSERT_EQ(look_up(7), 7);
  const long root = Korvane[0].Root;
  ASSERT_GT(root, 0);
  const Pipe changing, done_with_root, let_go;
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    open(0, "NODE.IDX");
    const HFILE h = RDBMS[0].Handle;
    if (lock(h, 0, KV_WHOLE_FILE_LOCK_BYTES) != NO_ERROR) _exit(10);
    const SharedWords words(host("NODE.IDX.SHM"));
    if (!words.mapped()) _exit(11);
    const std::uint32_t odd = words.claim();
    words.mark(root);
    changing.send();
    if (!done_with_root.receive()) _exit(12);
    words.unmark(root);
    if (!let_go.receive()) _exit(13);
    words.version().store(odd + 1U);
    _exit(unlock(h, 0, KV_WHOLE_FILE_LOCK_BYTES) == NO_ERROR ? 0 : 14);
  }
  ASSERT_TRUE(changing.receive());
  kv::idx::set_writer_wait(std::chrono::minutes(1));
  // The root is mostly still being changed when the look-up begins; any
  // order of the two passes.
  std::thread ender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done_with_root.send();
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

// A writer that died in the middle of a claimed change (the version odd and
// claimed, the root's slot odd, no lock held): the look-up waits its while
// for the node, then takes the lock, which settles the version and every
// node slot; the next look-up needs no call again.
TEST_F(WaitingReaderTest, AClaimedChangeLeftHalfWayIsSettledByTheLock) {
  create(0, "GONE.IDX", kWidth);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), kWidth), i, 0), 0);
  ASSERT_EQ(look_up(7), 7);
  const SharedWords words(host("GONE.IDX.SHM"));
  ASSERT_TRUE(words.mapped());
  (void)words.claim();
  words.mark(Korvane[0].Root);
  words.mark(0);  // the header's
  kv::idx::set_writer_wait(std::chrono::microseconds(50));
  kv::dos::end_leases();  // the insertions' lease is over, as after any pause
  kv::dos::reset_syscall_count();
  EXPECT_EQ(look_up(123), 123);
  EXPECT_EQ(kv::dos::syscall_count(), 3u);  // the operation lock, the size learned, the release
  EXPECT_EQ(words.version().load() & 1U, 0u);
  EXPECT_EQ(words.node(Korvane[0].Root).load() & 1U, 0u);
  EXPECT_EQ(words.node(0).load() & 1U, 0u);
  kv::dos::reset_syscall_count();
  EXPECT_EQ(look_up(124), 124);
  EXPECT_EQ(kv::dos::syscall_count(), 0u);
}

// The writer of the next test, acting at the reads it is armed for: it
// tears the record of the key in the leaf and moves the leaf's version,
// then puts the record right again.
struct TornLeaf {
  const SharedWords *words = nullptr;
  unsigned char *number = nullptr;  // the key's record number among the file's bytes
  long leaf = 0;
  long record = 0;
  unsigned long reads = 0;  // a look-up's reads: one per level, the leaf the last
};
TornLeaf g_torn;

// Another program changes the leaf a look-up is reading, after the look-up
// noted the leaf's version and before it reads its bytes (where the call
// hook acts): what it read must not stand, though every node it passed
// looked sound. It reads again, and finds the record the file then holds.
TEST_F(WaitingReaderTest, ALookUpWhoseLeafChangesAsItReadsItReadsAgain) {
  create(0, "TORN.IDX", kWidth);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), kWidth), i, 0), 0);
  ASSERT_EQ(look_up(321), 321);
  kv::dos::reset_faults();
  ASSERT_EQ(look_up(321), 321);
  g_torn.reads = kv::dos::call_count(kv::dos::Op::read);
  ASSERT_GE(g_torn.reads, 2u);
  g_torn.leaf = RDBMS[0].Curr_Node;
  g_torn.record = 321;
  const SharedWords words(host("TORN.IDX.SHM"));
  ASSERT_TRUE(words.mapped());
  g_torn.words = &words;
  // The index's bytes, mapped as another program maps them.
  const int fd = ::open(host("TORN.IDX").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  const auto size = static_cast<std::size_t>(::lseek(fd, 0, SEEK_END));
  void *mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  ASSERT_NE(mapped, MAP_FAILED);
  const std::size_t at = 32 + static_cast<std::size_t>(g_torn.leaf - 1) * 4096 + 24 +
                         static_cast<std::size_t>(RDBMS[0].Curr_No - 1) * (kWidth + 5) + kWidth + 1;
  ASSERT_LT(at + 4, size);
  g_torn.number = static_cast<unsigned char *>(mapped) + at;
  ASSERT_EQ(kv::get_le32s(g_torn.number), 321);
  kv::dos::reset_faults();
  kv::dos::at_call(kv::dos::Op::read, g_torn.reads, [] {
    kv::put_le32s(g_torn.number, 999999);
    g_torn.words->node(g_torn.leaf).fetch_add(2U);
    // Put right before the leaf's read of the next try, its version
    // unmoved: that try stands.
    kv::dos::at_call(kv::dos::Op::read, g_torn.reads, [] { kv::put_le32s(g_torn.number, g_torn.record); });
  });
  const long found = look_up(321);
  const unsigned long reads = kv::dos::call_count(kv::dos::Op::read);
  kv::dos::reset_faults();
  munmap(mapped, size);
  EXPECT_EQ(found, 321);
  EXPECT_EQ(reads, 2 * g_torn.reads);
  EXPECT_EQ(RDBMS[0].Curr_Node, g_torn.leaf);
}

// An insertion or deletion that changes one node alone stores nothing into
// the words every look-up reads: its quiet version tells of it. Beside an
// older release's magic (written when such a program settled the state, as
// its readers in steps do), the change moves the version instead, which
// those readers note, and writes this release's magic again.
TEST_F(WaitingReaderTest, AOneNodeChangeLeavesTheLookUpsWordsAloneUnlessAnOlderMagicIsThere) {
  create(0, "QUIET.IDX", kWidth);
  for (int i = 0; i < 600; i += 2) ASSERT_EQ(avl_insert(0, key(numbered(i), kWidth), i, 0), 0);
  ASSERT_EQ(look_up(8), 8);
  const SharedWords words(host("QUIET.IDX.SHM"));
  ASSERT_TRUE(words.mapped());
  ASSERT_EQ(words.magic().load(), kKvs3);
  struct Case {
    bool older;
    bool insert;
  };
  int k = 301;
  for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(::testing::Message() << "older " << c.older << " insert " << c.insert);
    if (c.older) words.magic().store(kKvs2);
    const std::string before = words.first_line();
    const std::uint32_t version = words.version().load();
    const std::uint32_t quiet = words.quiet().load();
    if (c.insert) ASSERT_EQ(avl_insert(0, key(numbered(k), kWidth), k, 0), 0);
    else ASSERT_EQ(avl_delete(0, key(numbered(k), kWidth), k), 0);
    if (!c.insert) k += 2;
    if (c.older) {
      EXPECT_EQ(words.version().load(), version + 2);
      EXPECT_EQ(words.magic().load(), kKvs3);
    } else {
      EXPECT_EQ(words.first_line(), before);
      EXPECT_EQ(words.quiet().load(), quiet + 2);
    }
    EXPECT_EQ(look_up(k - 1), k - 1);
  }
}

// A writer that died in a quiet change before its first write (no journal
// to roll back: the quiet version and a node's slot left odd): the look-up
// waits its while for the node, then takes the lock, which settles them.
TEST_F(WaitingReaderTest, AQuietChangeLeftHalfWayIsSettledByTheLock) {
  create(0, "HUSH.IDX", kWidth);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), kWidth), i, 0), 0);
  ASSERT_EQ(look_up(7), 7);
  const SharedWords words(host("HUSH.IDX.SHM"));
  ASSERT_TRUE(words.mapped());
  words.quiet().store(words.quiet().load() | 1U);
  words.mark(Korvane[0].Root);
  kv::idx::set_writer_wait(std::chrono::microseconds(50));
  kv::dos::end_leases();  // the insertions' lease is over, as after any pause
  kv::dos::reset_syscall_count();
  EXPECT_EQ(look_up(123), 123);
  EXPECT_EQ(kv::dos::syscall_count(), 3u);  // the operation lock, the size learned, the release
  EXPECT_EQ(words.quiet().load() & 1U, 0u);
  EXPECT_EQ(words.node(Korvane[0].Root).load() & 1U, 0u);
  kv::dos::reset_syscall_count();
  EXPECT_EQ(look_up(124), 124);
  EXPECT_EQ(kv::dos::syscall_count(), 0u);
}

}  // namespace
