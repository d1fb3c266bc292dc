// Nodes read through the file's mapping: a look-up while no change is under
// way costs no system call at all, and nothing per level; where the file
// cannot be mapped the reads fall back to the lock and one pread per node;
// and readers in other processes on the mapping see every look-up as a
// model of the writer's progress says, while the writer inserts and deletes.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <kv/index_node.h>
#include <kv/le32.h>
#include <kv/dos_calls.h>
#include <kv/lock_leases.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "child_processes.h"
#include "index_fixture.h"
#include "raw_file.h"

namespace {

using namespace kvtest;

constexpr unsigned kWidth = 10;

long look_up(int i) { return locate_index(0, IndexTest::key(numbered(i), kWidth)); }

// A look-up on a tree of more than one level, its system calls counted.
unsigned long long calls_of_look_up(int i, long *found) {
  kv::dos::reset_syscall_count();
  *found = look_up(i);
  return kv::dos::syscall_count();
}

// An insertion or deletion that changes one leaf costs the lock of the whole
// file and one seek that learns its size: the leaf is written through the
// mapping, the journal adds no call, and the lock is kept as a lease. The
// next one takes the lease back, and the size with it: no call at all. What
// each wrote is in the file for plain reads at once.
TEST_F(IndexTest, ALeafInsertionOrDeletionCostsTwoCallsAndNoneUnderItsLease) {
  // Long enough for any machine: the lease is kept, and still there for the
  // next one.
  kv::dos::set_lease_times(std::chrono::minutes(1), std::chrono::minutes(1));
  create(0, "WRITES.IDX", kWidth);
  // Two full leaves and one with room, under a root.
  for (int i = 0; i < 600; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), kWidth), i, 0), 0);
  const auto calls = [](auto &&op) {
    kv::dos::reset_syscall_count();
    EXPECT_EQ(op(), 0);
    return kv::dos::syscall_count();
  };
  const auto in_file = [&](int i) {
    const auto bytes = file_bytes(host("WRITES.IDX"));
    const std::string text = numbered(i);
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
  };
  kv::dos::end_leases();
  EXPECT_EQ(calls([] { return avl_insert(0, key(numbered(600), kWidth), 600, 0); }), 2u);
  EXPECT_TRUE(in_file(600));
  EXPECT_TRUE(kv::dos::holds_lease(RDBMS[0].Handle));
  EXPECT_EQ(calls([] { return avl_delete(0, key(numbered(10), kWidth), 10); }), 0u);
  EXPECT_FALSE(in_file(10));
  EXPECT_EQ(calls([] { return avl_insert(0, key(numbered(601), kWidth), 601, 0); }), 0u);
  EXPECT_TRUE(in_file(601));
  EXPECT_EQ(look_up(600), 600);
  EXPECT_EQ(look_up(10), -2);
}

TEST_F(IndexTest, LookUpsReadThroughTheMappingOrFallBackToReads) {
  create(0, "MAPPED.IDX", kWidth);
  constexpr int kKeys = 3000;  // two levels of 270 keys a node at most
  for (int i = 0; i < kKeys; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), kWidth), i, 0), 0);
  long found = -1;
  look_up(0);  // maps the file and its shared state
  EXPECT_EQ(calls_of_look_up(1234, &found), 0u);
  EXPECT_EQ(found, 1234);
  EXPECT_EQ(calls_of_look_up(kKeys, &found), 0u);
  EXPECT_EQ(found, -2);

  // Where the shared state cannot be made (a directory stands in its place),
  // a look-up takes the lock, and nothing else.
  std::filesystem::rename(host("MAPPED.IDX.SHM"), host("MAPPED.IDX.OLD"));
  std::filesystem::create_directory(host("MAPPED.IDX.SHM"));
  open(0, "MAPPED.IDX");
  look_up(0);
  EXPECT_EQ(calls_of_look_up(1234, &found), 2u);  // the operation lock and its release
  EXPECT_EQ(found, 1234);
  std::filesystem::remove(host("MAPPED.IDX.SHM"));
  std::filesystem::rename(host("MAPPED.IDX.OLD"), host("MAPPED.IDX.SHM"));

  // A handle whose file cannot be mapped reads each node with one pread.
  kv::dos::fail_call(kv::dos::Op::map, 1, ERROR_NOT_ENOUGH_MEMORY, kv::dos::Repeat::from_then_on);
  open(0, "MAPPED.IDX");
  look_up(0);
  EXPECT_EQ(calls_of_look_up(1234, &found), 4u);  // lock, two levels, unlock
  EXPECT_EQ(found, 1234);
  kv::dos::reset_faults();
  // A read fault strikes a mapped read as it strikes DosRead.
  open(0, "MAPPED.IDX");
  look_up(0);
  kv::dos::fail_call(kv::dos::Op::read, 1, ERROR_READ_FAULT);
  EXPECT_EQ(look_up(77), -1);
  EXPECT_EQ(look_up(77), 77);

  // Another program cuts the file short under the mapping: the look-up
  // reports the damage (the read comes up short) and the program goes on.
  std::filesystem::resize_file(host("MAPPED.IDX"), 2 * 4096);
  EXPECT_EQ(look_up(2999), -1);
  std::filesystem::resize_file(host("MAPPED.IDX"), 0);
  EXPECT_EQ(look_up(1), -1);
}

// Shared between the writer and the readers: how far the writer has come.
struct Progress {
  std::atomic<int> inserted;  // keys 0 .. inserted - 1 are in
  std::atomic<int> deleted;   // even keys 0, 2, .. 2 * (deleted - 1) are out again
  std::atomic<bool> done;
};

constexpr int kKeys = 6000;

int write_all(Progress &p) {
  for (int i = 0; i < kKeys; ++i) {
    if (avl_insert(0, IndexTest::key(numbered(i), kWidth), i, 0) != 0) return 10;
    p.inserted.store(i + 1);
  }
  for (int j = 0; j * 2 < kKeys; ++j) {
    if (avl_delete(0, IndexTest::key(numbered(j * 2), kWidth), j * 2) != 0) return 11;
    p.deleted.store(j + 1);
  }
  p.done.store(true);
  return 0;
}

// Every look-up must agree with what the writer had done before it began and
// may only add what the writer did meanwhile. Look-ups made while the writer
// is between operations need no system call; some must have been made so.
int read_until_done(Progress &p, unsigned seed) {
  std::mt19937 rng(seed);
  long checked = 0, unlocked = 0;
  while (!p.done.load() || checked < 1000) {
    const int i = static_cast<int>(rng() % (kKeys + 100));
    const int ins0 = p.inserted.load(), del0 = p.deleted.load();
    const bool writing = !p.done.load();
    kv::dos::reset_syscall_count();
    const long found = look_up(i);
    if (writing && kv::dos::syscall_count() == 0) ++unlocked;
    const int ins1 = p.inserted.load(), del1 = p.deleted.load();
    const bool even = i % 2 == 0;
    // The writer counts a key after its operation: key ins1 (and even key
    // 2 * del1) may be on its way.
    const bool surely_in = i < ins0 && !(even && i / 2 <= del1);
    const bool surely_out = i > ins1 || (even && i / 2 < del0);
    if (found == -1) return 20;  // a torn or unreadable node
    if (found >= 0 && found != i) return 21;
    if (surely_in && found != i) return 22;
    if (surely_out && found != -2) return 23;
    ++checked;
  }
  return unlocked > 0 ? 0 : 24;
}

// Walks in key order from the first key to the last, again and again while
// the writer works: every entry met is a whole key with its own record (a
// torn leaf would break that). A walk is no snapshot (entries may move
// between a leaf it has passed and the next), so only a walk made after the
// writer is done must come strictly ascending and meet every key. Crossings from leaf to leaf are made without a lock
// when no change is under way.
int walk_until_done(Progress &p) {
  long walks = 0;
  while (!p.done.load() || walks < 3) {
    const bool after = p.done.load();
    std::vector<bool> met(kKeys, false);
    std::memset(indexKey, ' ', kWidth);
    const long first = locate_index(0, reinterpret_cast<unsigned char *>(indexKey));
    if (first == -1) return 30;
    long node = RDBMS[0].Curr_Node;
    if (node != 0) {
      if (locate_file(0, node, nullptr) == nullptr && errcde != 0) return 31;
      unsigned char *cursor = B_tree->buffer;
      std::string last;
      for (int steps = 0; B_tree->Used > 0; ++steps) {
        if (steps > 3 * kKeys) return 32;  // the walk does not end
        const std::string k(reinterpret_cast<const char *>(cursor), kWidth);
        if (after && !last.empty() && k <= last) return 33;
        const int n = std::atoi(k.c_str());
        if (n < 0 || n >= kKeys || k != IndexTest::padded(numbered(n), kWidth)) return 34;
        if (kv::entry_number(cursor, static_cast<std::size_t>(Korvane[0].Key_Len), 0) != n) return 35;
        met[static_cast<std::size_t>(n)] = true;
        last = k;
        const long at = node;
        const unsigned char *was = cursor;
        if (search_next(0, &node, &cursor) < 0) return 36;
        if (node == at && cursor == was) break;  // the last entry
      }
    }
    if (after)
      for (int i = 1; i < kKeys; i += 2)
        if (!met[static_cast<std::size_t>(i)]) return 37;
    ++walks;
  }
  return 0;
}

// Reads every node as a generated program does, one lock of its bytes per
// node and fread_, again and again while the writer works: the writer's
// changes go through its mapping while it holds the whole file, so each node
// read is a node as some operation left it, never one half written: its
// keys whole and strictly ascending, each leaf entry numbered as its key.
int read_nodes_until_done(Progress &p) {
  const HFILE h = RDBMS[0].Handle;
  long nodes = 0;
  AVL_TREE node{};
  while (!p.done.load() || nodes < 100) {
    INDEX header{};
    if (read_index_header(h, &header) != 0) return 40;
    for (long n = 1; n <= header.End_Node; ++n) {
      const long at = 32 + (n - 1) * 4096;
      ULONG moved = 0;
      if (lock(h, at, 4096) != NO_ERROR) return 41;
      const bool read = DosSetFilePtr(h, at, FILE_BEGIN, &moved) == NO_ERROR && fread_(&node, h) == 0;
      if (unlock(h, at, 4096) != NO_ERROR || !read) return 42;
      if (node.Leaf > 1 || node.Used > header.Max_Obj) return 43;
      std::string last;
      for (unsigned e = 0; e < node.Used; ++e) {
        const unsigned char *entry = node.buffer + e * (kWidth + 5);
        const std::string k(reinterpret_cast<const char *>(entry), kWidth);
        const int i = std::atoi(k.c_str());
        if (k != IndexTest::padded(numbered(i), kWidth) || (!last.empty() && k <= last)) return 44;
        if (node.Leaf == 0 && kv::entry_number(node.buffer, kWidth + 1, e) != i) return 45;
        last = k;
      }
      ++nodes;
    }
  }
  return 0;
}

TEST_F(IndexTest, ReadersOnTheMappingAgreeWithTheWriter) {
  create(0, "SHARED.IDX", kWidth);
  void *shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto *progress = new (shared) Progress{};
  std::vector<pid_t> children;
  for (int p = 0; p < 5; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      open(0, "SHARED.IDX");  // a handle (and a mapping) of its own
      if (p == 3) _exit(walk_until_done(*progress));
      if (p == 4) _exit(read_nodes_until_done(*progress));
      _exit(p == 0 ? write_all(*progress) : read_until_done(*progress, static_cast<unsigned>(p)));
    }
    children.push_back(pid);
  }
  kvtest::expect_children_succeed(children);
  munmap(shared, sizeof(Progress));
  open(0, "SHARED.IDX");
  EXPECT_EQ(problems(0), "");
  EXPECT_EQ(entries(0).size(), static_cast<std::size_t>(kKeys / 2));
}

// A step of a walk that cannot cross to the next leaf without the lock (the
// leaf lies beyond the size the shared state knows, as while a writer grows
// the file) crosses under the lock instead, and gets the next leaf's first
// entry: the locked crossing does not join the one that gave up.
TEST_F(IndexTest, AStepThatCannotCrossWithoutTheLockCrossesUnderIt) {
  create(0, "STEP.IDX", kWidth);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), kWidth), i, 0), 0);
  ASSERT_EQ(look_up(0), 0);
  long node = RDBMS[0].Curr_Node;
  (void)locate_file(0, node, nullptr);  // the leaf into B_tree
  ASSERT_EQ(errcde, 0);
  ASSERT_EQ(B_tree->Leaf, 0u);
  const unsigned used = B_tree->Used;
  ASSERT_GT(used, 1u);
  ASSERT_NE(B_tree->RChild, 0);
  unsigned char *cursor = B_tree->buffer + (used - 1) * (kWidth + 5);
  // The size word of STEP.IDX.SHM (bytes 8..11): the header and one node.
  {
    std::fstream shm(host("STEP.IDX.SHM"), std::ios::in | std::ios::out | std::ios::binary);
    unsigned char small[4];
    kv::put_le32(small, 32 + 4096);
    shm.seekp(8);
    shm.write(reinterpret_cast<const char *>(small), 4);
  }
  const long next = search_next(0, &node, &cursor);
  EXPECT_EQ(next, static_cast<long>(used)) << errcde << " " << errfunc;
  EXPECT_EQ(cursor, B_tree->buffer);
}

}  // namespace

namespace {

// Ends the process, as a kill would, when it is about to make its nth write.
struct DieAtWrite final : kv::dos::CallHook {
  unsigned long left;
  explicit DieAtWrite(unsigned long nth) : left(nth) {}
  std::optional<APIRET> before_call(kv::dos::Op op) override {
    if (op == kv::dos::Op::write && --left == 0) _exit(0);
    return std::nullopt;
  }
};

// The version word of a file's shared state (NAME.SHM, bytes 4..7).
unsigned long shared_version(const std::string &path) {
  std::ifstream in(path + ".SHM", std::ios::binary);
  unsigned char b[8] = {};
  in.read(reinterpret_cast<char *>(b), sizeof b);
  return kv::get_le32(b + 4);
}

// A writer that ends half way through a split leaves the version odd and its
// journal live: look-ups take the lock, which rolls the insertion back, and
// once it is gone they need no system call again.
TEST_F(IndexTest, AWriterCutShortSendsLookUpsToTheLockUntilRolledBack) {
  create(0, "CUT.IDX", kWidth);
  constexpr int kKeys = 270;  // one full leaf: the next insertion splits it
  for (int i = 0; i < kKeys; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i * 2), kWidth), i * 2, 0), 0);
  const auto before = file_bytes(host("CUT.IDX"));
  long found = -1;
  look_up(0);
  EXPECT_EQ(calls_of_look_up(21, &found), 0u);
  EXPECT_EQ(found, -2);
  EXPECT_EQ(shared_version(host("CUT.IDX")) % 2, 0u);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    open(0, "CUT.IDX");
    static DieAtWrite die(2);  // after the first node of the split is written
    kv::dos::set_call_hook(&die);
    avl_insert(0, key(numbered(3), kWidth), 3, 0);
    _exit(1);  // the write never came
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_NE(file_bytes(host("CUT.IDX")), before) << "the split was under way";
  EXPECT_EQ(shared_version(host("CUT.IDX")) % 2, 1u);
  const auto journal = file_bytes(host("CUT.IDX.JNL"));
  EXPECT_EQ(std::string(journal.begin(), journal.begin() + std::min<std::size_t>(4, journal.size())), "KVJ1");

  EXPECT_GT(calls_of_look_up(3, &found), 2u) << "the lock, and the rollback";
  EXPECT_EQ(found, -2) << "the insertion is undone";
  EXPECT_EQ(file_bytes(host("CUT.IDX")), before);
  EXPECT_EQ(shared_version(host("CUT.IDX")) % 2, 0u);
  EXPECT_EQ(calls_of_look_up(100, &found), 0u);
  EXPECT_EQ(found, 100);
  EXPECT_EQ(problems(0), "");
}

}  // namespace
