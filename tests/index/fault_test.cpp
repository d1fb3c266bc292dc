// Injected failures of the file calls: every one gives its code and the
// failing routine's name, and nothing crashes.
#include <functional>
#include <set>

#include "index_fixture.h"
#include "raw_file.h"

namespace {

using namespace kvtest;
using kv::dos::Op;

// For every scenario and kind of file call, the first call is made to fail, then the second, and
// so on until the operation finishes without reaching the chosen call. Each round starts from the
// same saved file, runs any preparation, and arms the fault only then. A failed round must return
// -1, set the errcde paired with that call, and leave a known routine name in errfunc. The last
// test uses a real lock conflict between two handles instead of an injected one.
struct Fault {
  Op op;
  APIRET system_code;
  int code;  // errcde the engine reports
};

// Lock and unlock fail with the same system code, so the engine has to tell -8 from -9 by the call
// that failed.
const Fault kFaults[] = {{Op::seek, ERROR_NEGATIVE_SEEK, -1},
                         {Op::lock, ERROR_LOCK_VIOLATION, -8},
                         {Op::read, ERROR_READ_FAULT, -2},
                         {Op::write, ERROR_WRITE_FAULT, -3},
                         {Op::unlock, ERROR_LOCK_VIOLATION, -9}};

// A fault may surface in a helper of the operation, so any of these names is accepted except where
// the first lock or read is concerned.
const std::set<std::string> kNames = {
    "locate_index() : ", "search_next() : ", "search_prev() : ", "search_news() : ",  "avl_insert() : ",
    "avl_delete() : ",   "avl_balance() : ", "adopt_child() : ", "concate_nodes() : "};

struct Scenario {
  const char *name;
  int keys;     // prepared: keys 0 .. keys-1 ascending
  int removed;  // and the first `removed` of them deleted again
  const char *own_name;
  std::function<long()> prepare_more;  // run before the fault is armed
  std::function<long()> run;           // the operation under test
};

class Faults : public IndexTest, public ::testing::WithParamInterface<int> {};

long insert_key(int i) { return avl_insert(0, IndexTest::key(numbered(i), 10), i, 0); }
long delete_key(int i) { return avl_delete(0, IndexTest::key(numbered(i), 10), i); }

// A node holds 270 entries, so the 271st ascending key splits the leaf into keys 0-135 and
// 136-270. Key 135 is therefore the last of its leaf, and the step after it has to read the next
// one.
const Scenario kScenarios[] = {
    {"search", 600, 0, "locate_index() : ", nullptr, [] { return locate_index(0, IndexTest::key(numbered(300), 10)); }},
    {"next across leaves", 271, 0,
     "search_next() : ", [] { return locate_index(0, IndexTest::key(numbered(135), 10)); },
     [] {
       long node = RDBMS[0].Curr_Node;
       unsigned char *cursor = B_tree->buffer + (RDBMS[0].Curr_No - 1) * 15;
       return search_next(0, &node, &cursor);
     }},
    {"insert into empty", 0, 0, "avl_insert() : ", nullptr, [] { return insert_key(5); }},
    {"insert with split", 270, 0, "avl_insert() : ", nullptr, [] { return insert_key(1000); }},
    {"insert with balance", 271, 0, "avl_insert() : ",
     [] {
       // 135 more keys fill the right leaf to 270 while the left has 136, leaving room to even out
       // instead of splitting.
       for (int i = 1000; i < 1135; ++i)
         if (insert_key(i) != 0) return -1L;
       return 0L;
     },
     [] { return insert_key(2000); }},
    {"delete with balance", 271, 0, "avl_delete() : ",
     [] {
       // The right leaf grows to 235, so after the deletion the two hold 370 entries, too many to
       // merge into one node.
       for (int i = 1000; i < 1100; ++i)
         if (insert_key(i) != 0) return -1L;
       return 0L;
     },
     [] { return delete_key(0); }},
    {"delete with merge", 271, 1, "avl_delete() : ", nullptr, [] { return delete_key(5); }},
};

TEST_P(Faults, EveryInjectedFailureReportsItsCode) {
  const Scenario &sc = kScenarios[GetParam()];
  create(0, "T.IDX", 10);
  for (int i = 0; i < sc.keys; ++i) ASSERT_EQ(insert_key(i), 0);
  for (int i = 0; i < sc.removed; ++i) ASSERT_EQ(delete_key(i), 0);
  const auto snapshot = file_bytes(host("T.IDX"));
  for (const Fault &f : kFaults) {
    bool reached_end = false;
    // If an operation makes three locks, rounds 1 to 3 fail and round 4 runs clean and ends the
    // loop. Running out at 400 leaves reached_end false, which fails the test.
    for (unsigned long nth = 1; nth < 400 && !reached_end; ++nth) {
      put_file_bytes(host("T.IDX"), snapshot);
      open(0, "T.IDX");
      if (sc.prepare_more) {
        ASSERT_GE(sc.prepare_more(), 0);
      }
      // Clearing here keeps the calls made by opening and preparation out of the count, so nth
      // refers to the operation alone.
      kv::dos::reset_faults();
      kv::dos::fail_call(f.op, nth, f.system_code);
      // A code left by the previous round could otherwise pass for this round's result.
      errcde = 0;
      const long result = sc.run();
      // Has to be read before the reset on the next line.
      const bool hit = kv::dos::call_count(f.op) >= nth;
      kv::dos::reset_faults();
      if (!hit) {
        EXPECT_GE(result, 0) << sc.name << ": no failure injected, yet " << errfunc << errcde;
        reached_end = true;
        if (getenv("KV_DEBUG")) printf("%s op %d clean at %lu\n", sc.name, (int)f.op, nth);
        continue;
      }
      SCOPED_TRACE(std::string(sc.name) + ", call " + std::to_string(nth) + " of op " +
                   std::to_string(static_cast<int>(f.op)));
      EXPECT_EQ(result, -1);
      EXPECT_EQ(errcde, f.code);
      EXPECT_EQ(kNames.count(errfunc), 1u) << errfunc;
      // The operation lock is the first lock taken, the header the first read.
      if (nth == 1 && (f.op == Op::lock || f.op == Op::read)) {
        EXPECT_STREQ(errfunc, sc.own_name);
      }
    }
    EXPECT_TRUE(reached_end) << sc.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Faults, ::testing::Range(0, static_cast<int>(std::size(kScenarios))),
                         [](const auto &info) {
                           // Test names may not contain blanks: "insert with split" becomes
                           // insert_with_split.
                           std::string name = kScenarios[info.param].name;
                           for (char &c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

// A lock held through another handle is waited for, then reported as -8.
TEST_F(IndexTest, LockHeldElsewhereIsWaitedForThenReported) {
  create(0, "T.IDX", 10);
  ASSERT_EQ(insert_key(1), 0);
  const HFILE other = open_file("T.IDX", OPEN_ACTION_OPEN_IF_EXISTS);
  // The header takes the first 32 bytes and each node 4096, so this range is exactly node 1.
  ASSERT_EQ(lock(other, 32, 4096), 0u);  // node 1, the only leaf
  EXPECT_EQ(avl_insert(0, key(numbered(2), 10), 2, 0), -1);
  EXPECT_EQ(errcde, -8);
  EXPECT_STREQ(errfunc, "avl_insert() : ");
  ASSERT_EQ(unlock(other, 32, 4096), 0u);
  DosClose(other);
  // The same slot, not reopened, must accept the insertion once the other lock is gone.
  EXPECT_EQ(avl_insert(0, key(numbered(2), 10), 2, 0), 0);
  EXPECT_EQ(locate_index(0, key(numbered(2), 10)), 2);
}

}  // namespace
