// Index files beyond 2 GB and the operation lock that makes them possible:
// a sparse index whose tree lies in nodes past byte 0x7FFFFFF0, and the lock
// range of a 64-bit program against a 32-bit program's lock byte.
#include <korvane/operation_lock.h>
#include <kv/dos_calls.h>
#include <kv/transfer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "child_processes.h"
#include "index_fixture.h"
#include "raw_file.h"

namespace {

using namespace kvtest;

constexpr long kFirstNodeBeyond = 524288;  // node 524288 holds byte 0x7FFFFFF0

class LargeIndex : public IndexTest {
 protected:
  // An empty index for keys of width 77 whose nodes 1..first - 1 were never
  // written (a hole): the next node it takes is `first`.
  void create_sparse(const std::string &name, long first = kFirstNodeBeyond) {
    create(0, name, 77);
    {
      std::fstream f(host(name), std::ios::in | std::ios::out | std::ios::binary);
      unsigned char end[4];
      kv::put_le32s(end, static_cast<std::int32_t>(first - 1));
      f.seekp(kEndNode);
      f.write(reinterpret_cast<const char *>(end), 4);
    }
    std::filesystem::resize_file(host(name), node_at(first));
    open(0, name);
  }

  // The check reads the whole tree beyond 2 GB and finds it sound; the only
  // complaints are the fixture's hole, nodes that no program ever used.
  static void expect_sound_but_the_hole(long keys) {
    const auto report = kv::idx::check_index(RDBMS[0].Handle, 50);
    EXPECT_EQ(report.keys, keys);
    EXPECT_GT(report.depth, 1);
    ASSERT_FALSE(report.problems.empty());
    for (const std::string &p : report.problems) {
      long n = 0;
      ASSERT_EQ(std::sscanf(p.c_str(), "node %ld: neither in the tree nor on the free list", &n), 1) << p;
      EXPECT_LT(n, kFirstNodeBeyond) << p;
    }
  }
};

TEST_F(LargeIndex, ATreeBeyondTwoGigabytesInsertsFindsAndDeletes) {
  ASSERT_GT(static_cast<unsigned long>(node_at(kFirstNodeBeyond) + 4096), 0x7FFFFFF0UL);
  create_sparse("L.IDX");
  constexpr int kKeys = 600;  // about 20 leaves of width-77 keys: splits and a root above them
  std::map<std::string, long> model;
  for (int i = 0; i < kKeys; ++i) {
    const int k = i * 7919 % kKeys;
    ASSERT_EQ(avl_insert(0, key(numbered(k), 77), 1000 + k, 0), 0) << i << " " << errfunc << " " << errcde;
    model[padded(numbered(k), 77)] = 1000 + k;
  }
  INDEX hdr{};
  ASSERT_EQ(read_index_header(RDBMS[0].Handle, &hdr), 0);
  EXPECT_GT(hdr.End_Node, kFirstNodeBeyond + 10);
  EXPECT_GE(hdr.Root, kFirstNodeBeyond);
  for (int k = 0; k < kKeys; k += 37) EXPECT_EQ(locate_index(0, key(numbered(k), 77)), 1000 + k) << k;
  for (int k = 0; k < kKeys; k += 3) {
    ASSERT_EQ(avl_delete(0, key(numbered(k), 77), 1000 + k), 0) << k << " " << errfunc;
    model.erase(padded(numbered(k), 77));
  }
  EXPECT_EQ(locate_index(0, key(numbered(3), 77)), -2);
  EXPECT_EQ(locate_index(0, key(numbered(4), 77)), 1004);

  const auto listed = entries(0);
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, long>>(model.begin(), model.end())));
  expect_sound_but_the_hole(static_cast<long>(model.size()));
}

// Programs at once on a tree beyond 2 GB, where every node lies inside the
// 64-bit operation range: three processes insert interleaved keys, delete
// some, and look up each key of theirs as soon as it is in, while the others
// split and join the nodes around it.
TEST_F(LargeIndex, ProcessesShareATreeBeyondTwoGigabytes) {
  create_sparse("P.IDX");
  constexpr int kProcesses = 3, kPerProcess = 300;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      open(0, "P.IDX");  // a handle of its own, as another program has
      for (int j = 0; j < kPerProcess; ++j) {
        const int mine = j * kProcesses + p;
        if (avl_insert(0, key(numbered(mine), 77), mine, 0) != 0) _exit(10);
        if (locate_index(0, key(numbered(mine), 77)) != mine) _exit(11);
        if (j % 3 == 2 && avl_delete(0, key(numbered(mine - 2 * kProcesses), 77), mine - 2 * kProcesses) != 0)
          _exit(12);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  kvtest::expect_children_succeed(children);
  open(0, "P.IDX");
  std::vector<std::pair<std::string, long>> expected;
  for (int k = 0; k < kProcesses * kPerProcess; ++k) {
    const int j = k / kProcesses;
    if (j % 3 != 0 || j + 2 >= kPerProcess) expected.emplace_back(padded(numbered(k), 77), k);
  }
  EXPECT_EQ(entries(0), expected);
  expect_sound_but_the_hole(static_cast<long>(expected.size()));
}

// Ends the process at the second write of an operation: a split whose new
// nodes lie beyond 4 GB is cut short with its journal live.
class DieAtSecondWrite : public kv::dos::CallHook {
 public:
  std::optional<APIRET> before_call(kv::dos::Op op) override {
    if (op == kv::dos::Op::write && ++writes_ == 2) _exit(0);
    return std::nullopt;
  }

 private:
  int writes_ = 0;
};

// The journal holds sizes and offsets beyond 4 GB: an insertion cut short in
// an index past 4 GB is put back by the next program to its exact size and
// tree, not to a size taken modulo 4 GB.
TEST_F(LargeIndex, AnOperationCutShortBeyondFourGigabytesIsPutBackExactly) {
  const long first = (4L << 30) / 4096 + 1;
  create_sparse("H.IDX", first);
  std::map<std::string, long> model;
  int k = 0;
  long end_node = first - 1;
  // Fill the first leaf until one more key splits it.
  for (;; ++k) {
    INDEX hdr{};
    ASSERT_EQ(read_index_header(RDBMS[0].Handle, &hdr), 0);
    if (hdr.End_Node > first && k > 0) break;
    end_node = hdr.End_Node;
    ASSERT_EQ(avl_insert(0, key(numbered(k), 77), k, 0), 0);
    model[numbered(k)] = k;
  }
  // Start again from a full leaf: build the same index without the last key.
  create_sparse("G.IDX", first);
  model.erase(numbered(k - 1));
  for (const auto &[text, recno] : model) ASSERT_EQ(avl_insert(0, key(text, 77), recno, 0), 0);
  INDEX hdr{};
  ASSERT_EQ(read_index_header(RDBMS[0].Handle, &hdr), 0);
  ASSERT_EQ(hdr.End_Node, end_node);
  const auto size = std::filesystem::file_size(host("G.IDX"));
  ASSERT_GT(size, 4ULL << 30);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    static DieAtSecondWrite die;
    kv::dos::set_call_hook(&die);
    avl_insert(0, key(numbered(k - 1), 77), k - 1, 0);
    _exit(20);  // the split was not cut short
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  open(0, "G.IDX");
  std::vector<std::pair<std::string, long>> expected;
  for (const auto &[text, recno] : model) expected.emplace_back(padded(text, 77), recno);
  EXPECT_EQ(entries(0), expected);  // the search rolled the split back first
  EXPECT_EQ(std::filesystem::file_size(host("G.IDX")), size);
  ASSERT_EQ(read_index_header(RDBMS[0].Handle, &hdr), 0);
  EXPECT_EQ(hdr.End_Node, end_node);
}

// Two open file descriptions of one file, as two programs have.
class OperationLock : public IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    create(0, "O.IDX", 10);
    a_ = open_file("O.IDX", OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW);
    b_ = open_file("O.IDX", OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW);
  }
  void TearDown() override {
    DosClose(a_);
    DosClose(b_);
    IndexTest::TearDown();
  }
  // Whether b could lock bytes at once (and lets them go again).
  bool free_for_b(long offset, long bytes, bool shared = false) {
    const FILELOCK range{offset, bytes};
    if (DosSetFileLocks(b_, nullptr, &range, 0, shared ? LOCK_SHARED : 0) != NO_ERROR) return false;
    EXPECT_EQ(DosSetFileLocks(b_, &range, nullptr, 0, 0), static_cast<APIRET>(NO_ERROR));
    return true;
  }
  HFILE a_ = 0, b_ = 0;
};

// A 32-bit program locks the one byte 0x7FFFFFF0, a 64-bit program the
// range from it: each pair excludes as two programs of one kind do.
TEST_F(OperationLock, SixtyFourAndThirtyTwoBitProgramsExcludeEachOther) {
  const FILELOCK wide{KV_OPERATION_LOCK_OFFSET, KV_OPERATION_LOCK_BYTES};
  const FILELOCK byte{KV_OPERATION_LOCK_OFFSET, 1};
  ASSERT_GT(KV_OPERATION_LOCK_LAST, 0x7FFFFFFFL * 4096L) << "beyond every node a 32-bit node number reaches";
  struct Case {
    const char *what;
    FILELOCK held;
    bool held_shared;
    FILELOCK tried;
    bool tried_shared;
    bool granted;
  };
  const Case cases[] = {
      {"64-bit writer, 32-bit writer", wide, false, byte, false, false},
      {"64-bit writer, 32-bit search", wide, false, byte, true, false},
      {"64-bit search, 32-bit writer", wide, true, byte, false, false},
      {"64-bit search, 32-bit search", wide, true, byte, true, true},
      {"32-bit writer, 64-bit search", byte, false, wide, true, false},
      {"32-bit search, 64-bit writer", byte, true, wide, false, false},
      {"32-bit search, 64-bit search", byte, true, wide, true, true},
      {"64-bit writer, 64-bit writer", wide, false, wide, false, false},
      {"64-bit search, 64-bit search", wide, true, wide, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(DosSetFileLocks(a_, nullptr, &c.held, 0, c.held_shared ? LOCK_SHARED : 0), static_cast<APIRET>(NO_ERROR));
    EXPECT_EQ(free_for_b(c.tried.lOffset, c.tried.lRange, c.tried_shared), c.granted);
    ASSERT_EQ(DosSetFileLocks(a_, &c.held, nullptr, 0, 0), static_cast<APIRET>(NO_ERROR));
  }
}

// Transfers through the handle that holds the range, inside it and across
// its first byte, leave it whole: its first and last bytes and the bytes
// written stay held; what lies below the range is let go after the write.
TEST_F(OperationLock, TransfersInsideTheRangeLeaveItWhole) {
  ASSERT_EQ(lock(a_, KV_OPERATION_LOCK_OFFSET, KV_OPERATION_LOCK_BYTES), static_cast<APIRET>(NO_ERROR));
  const std::vector<unsigned char> node(4096, 0x5A);
  constexpr unsigned long kAcross = 0x7FFFFFF0UL - 100;
  constexpr unsigned long kBeyond = 3UL << 30;
  for (unsigned long at : {kAcross, kBeyond}) {
    const kv::TransferResult w = kv::locked_write(kv::range_of(a_, at, 4096), node.data(), 4096);
    EXPECT_TRUE(w.ok()) << at;
    std::vector<unsigned char> back(4096);
    const kv::TransferResult r = kv::locked_read(kv::range_of(a_, at, 4096), back.data(), 4096);
    EXPECT_TRUE(r.ok() && r.got == 4096 && back == node) << at;
  }
  for (long at : {KV_OPERATION_LOCK_OFFSET, static_cast<long>(kAcross) + 200, static_cast<long>(kBeyond) + 10,
                  KV_OPERATION_LOCK_LAST}) {
    EXPECT_FALSE(free_for_b(at, 1)) << std::hex << at;
  }
  EXPECT_TRUE(free_for_b(static_cast<long>(kAcross), 100)) << "the part below the range";
  // Another handle of this process (a record update holds the range through
  // a handle of its own) transfers there without waiting for itself.
  const HFILE c = open_file("O.IDX", OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW);
  EXPECT_TRUE(kv::locked_write(kv::range_of(c, kBeyond + 4096, 4096), node.data(), 4096).ok());
  DosClose(c);
  EXPECT_FALSE(free_for_b(static_cast<long>(kBeyond) + 4096, 1));
  ASSERT_EQ(unlock(a_, KV_OPERATION_LOCK_OFFSET, KV_OPERATION_LOCK_BYTES), static_cast<APIRET>(NO_ERROR));
  EXPECT_TRUE(free_for_b(KV_OPERATION_LOCK_OFFSET, KV_OPERATION_LOCK_BYTES));
  // Without the range held, a transfer there locks its bytes itself.
  EXPECT_TRUE(kv::locked_write(kv::range_of(a_, kBeyond, 4096), node.data(), 4096).ok());
}

}  // namespace
