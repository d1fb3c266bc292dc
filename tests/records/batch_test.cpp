// Insertions in batches (do_BeginBatch, do_EndBatch): whole at the end of
// the batch, put back whole when one of them is refused or the program is
// killed, and without a lock or release per record.
#include <gtest/gtest.h>
#include <kv/dos_calls.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "records_fixture.h"
#include "tool_runner.h"

namespace {

class Batch : public kvtest::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    make_customer(form);
    ASSERT_EQ(form_wr(0), 0);
  }
  void TearDown() override {
    do_CancelBatch();
    RecordsTest::TearDown();
  }
  // Customer i: number 10100 + i, a name of letters for it.
  int add(int i) {
    std::string name = "N";
    for (char c : std::to_string(i)) name += static_cast<char>('a' + (c - '0'));
    name.resize(8, ' ');
    type_customer(form, std::to_string(10100 + i).c_str(), name.c_str());
    return do_Add(0, 0, 0);
  }
  // Customer i of a scrambled run: numbers out of order, names repeated.
  int add_scrambled(int i) {
    std::string name = "N";
    name += static_cast<char>('a' + i % 37 / 6);
    name += static_cast<char>('a' + i % 37 % 6);
    name.resize(8, ' ');
    type_customer(form, std::to_string(10000 + (i * 7919L) % 3001).c_str(), name.c_str());
    return do_Add(0, 0, 0);
  }
  // Every entry of index slot k in key order.
  std::vector<std::pair<std::string, long>> walk(int k) {
    std::vector<std::pair<std::string, long>> all;
    const std::string name = reinterpret_cast<const char *>(CurDat[cur_form].keyList[k]);
    HFILE h = 0;
    ULONG action = 0;
    EXPECT_EQ(DosOpen(name.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    EXPECT_EQ(kv::idx::walk_index(h, [&](std::string_view key, long r) { all.emplace_back(std::string(key), r); }), 0);
    DosClose(h);
    return all;
  }
  unsigned long records() { return kvtest::u32(get("CUST.DBF"), 4); }
  kvtest::ToolResult check() { return kvtest::run_kvtool(root().string(), "check C:\\TEST.FRM 1"); }
  kvtest::FormCells form;
};

TEST_F(Batch, ItsRecordsAreFinalAtItsEndAndEachCostsNoLockOrRelease) {
  ASSERT_EQ(add(0), 0);
  ASSERT_EQ(do_BeginBatch(), 0) << errfunc;
  EXPECT_EQ(do_InBatch(), 1);
  EXPECT_EQ(do_BeginBatch(), -1) << "one batch at a time";
  for (int i = 1; i <= 40; ++i) ASSERT_EQ(add(i), 0) << i << " " << errfunc;
  // Inside the batch an insertion only appends its record: no lock, no
  // size check, no release (an insertion on its own costs 10 calls).
  kv::dos::reset_syscall_count();
  ASSERT_EQ(add(41), 0);
  EXPECT_EQ(kv::dos::syscall_count(), 1u);
  // Past a few hundred records the batch reserves room for the next ones,
  // whose insertions then make no call at all.
  for (int i = 42; i <= 300; ++i) ASSERT_EQ(add(i), 0) << i << " " << errfunc;
  kv::dos::reset_syscall_count();
  ASSERT_EQ(add(301), 0);
  EXPECT_EQ(kv::dos::syscall_count(), 0u);
  const unsigned rec = CurDHdr[0].rec_size;
  EXPECT_GT(get("CUST.DBF").size(), 32u + 302u * rec) << "room reserved for the next records";
  EXPECT_EQ(get("CUST.DBF.JNL").substr(0, 4), "KVJ1") << "one operation stays open for the whole batch";
  ASSERT_EQ(do_EndBatch(), 0) << errfunc;
  EXPECT_EQ(do_InBatch(), 0);
  EXPECT_NE(get("CUST.DBF.JNL").substr(0, 4), "KVJ1");
  EXPECT_EQ(records(), 302u);
  EXPECT_EQ(get("CUST.DBF").size(), 32u + 302u * rec) << "cut back to its records";
  EXPECT_EQ(CurDHdr[0].num_recs, 302u);
  EXPECT_EQ(entries(0, "10401"), std::vector<long>{301});
  const auto sound = check();
  EXPECT_EQ(sound.status, 0) << sound.out;
  EXPECT_NE(sound.out.find("CUSTNAME.IDX: sound: 302 entries"), std::string::npos) << sound.out;
}

// A refused insertion puts back the whole batch at once: a half-inserted
// record (its number key in, its name key not) must not stay.
TEST_F(Batch, ARefusedInsertionPutsBackTheWholeBatch) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(add(i), 0);
  const std::string dbf = get("CUST.DBF"), no = get("CUSTNO.IDX"), name = get("CUSTNAME.IDX");
  ASSERT_EQ(do_BeginBatch(), 0);
  for (int i = 3; i < 60; ++i) ASSERT_EQ(add(i), 0);
  EXPECT_EQ(add(1), DUPLICATE_KEY);
  EXPECT_EQ(do_InBatch(), 0);
  EXPECT_EQ(get("CUST.DBF"), dbf);
  EXPECT_EQ(get("CUSTNO.IDX"), no);
  EXPECT_EQ(get("CUSTNAME.IDX"), name);
  EXPECT_EQ(CurDHdr[0].num_recs, 3u);
  EXPECT_EQ(do_EndBatch(), 0) << "no batch left to end";
  // The program goes on, one record at a time or in a new batch.
  ASSERT_EQ(add(3), 0) << errfunc;
  ASSERT_EQ(do_BeginBatch(), 0);
  ASSERT_EQ(add(4), 0);
  ASSERT_EQ(do_EndBatch(), 0);
  EXPECT_EQ(records(), 5u);
  EXPECT_EQ(entries(0, "10104"), std::vector<long>{4});
  const auto sound = check();
  EXPECT_EQ(sound.status, 0) << sound.out;
}

// A program killed inside a batch leaves a journal that puts back the whole
// batch; the next program to use the form finds the files as they were.
TEST_F(Batch, AKilledBatchIsPutBackWhole) {
  for (int i = 0; i < 5; ++i) ASSERT_EQ(add(i), 0);
  const std::string dbf = get("CUST.DBF"), no = get("CUSTNO.IDX"), name = get("CUSTNAME.IDX");
  do_Close();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Files of its own (not shared with the parent's), so its locks go with it.
    if (do_Open(0) != 0 || do_BeginBatch() != 0) _exit(2);
    for (int i = 5; i < 600; ++i)  // past the point where the batch reserves room
      if (add(i) != 0) _exit(3);
    raise(SIGKILL);
    _exit(4);
  }
  int raw = 0;
  ASSERT_EQ(waitpid(pid, &raw, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(raw)) << "the child ended with " << WEXITSTATUS(raw);
  EXPECT_EQ(get("CUST.DBF.JNL").substr(0, 4), "KVJ1");
  EXPECT_GT(get("CUST.DBF").size(), dbf.size()) << "the batch had written its records";
  const auto sound = check();  // puts the batch back first
  EXPECT_EQ(sound.status, 0) << sound.out;
  EXPECT_EQ(get("CUST.DBF"), dbf);
  EXPECT_EQ(get("CUSTNO.IDX"), no);
  EXPECT_EQ(get("CUSTNAME.IDX"), name);
  ASSERT_EQ(do_Open(0), 0);
  ASSERT_EQ(add(5), 0) << errfunc;
  EXPECT_EQ(records(), 6u);
}

// A bulk batch (do_BulkBatch) puts its keys in at its end, sorted, and its
// records in one write: the indexes hold what one record at a time gives,
// equal keys with the newest record first, and the data file the same
// bytes. Run one at a time, in a plain batch and in a bulk one.
enum class Way { one_at_a_time, batch, bulk };
class BatchWays : public Batch, public ::testing::WithParamInterface<Way> {};

TEST_P(BatchWays, TheIndexesHoldWhatOneAtATimeGives) {
  constexpr int kRecords = 3000;
  ASSERT_EQ(add_scrambled(0), 0);
  for (int i = 1; i < kRecords; ++i) {
    if (GetParam() != Way::one_at_a_time && i % 700 == 1) {
      ASSERT_EQ(do_EndBatch(), 0) << errfunc;
      ASSERT_EQ(do_BeginBatch(), 0) << errfunc;
      if (GetParam() == Way::bulk) {
        ASSERT_EQ(do_BulkBatch(), 0);
      }
    }
    ASSERT_EQ(add_scrambled(i), 0) << i << " " << errfunc;
  }
  ASSERT_EQ(do_EndBatch(), 0) << errfunc;
  EXPECT_EQ(records(), static_cast<unsigned long>(kRecords));
  const unsigned rec = CurDHdr[0].rec_size;
  EXPECT_EQ(get("CUST.DBF").size(), 32u + kRecords * rec);
  for (int k = 0; k < 2; ++k) {
    const auto all = walk(k);
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kRecords)) << "index " << k;
    auto expected = all;
    std::sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) {
      return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    EXPECT_EQ(all, expected) << "index " << k << ": key order, equal keys newest first";
  }
  // The record of customer i is record i, its number and name with it.
  EXPECT_EQ(entries(0, std::to_string(10000 + (1234 * 7919L) % 3001)), std::vector<long>{1234});
  const auto sound = check();
  EXPECT_EQ(sound.status, 0) << sound.out;
  EXPECT_NE(sound.out.find("CUSTNAME.IDX: sound: 3000 entries"), std::string::npos) << sound.out;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BatchWays, ::testing::Values(Way::one_at_a_time, Way::batch, Way::bulk), [](const auto &info) {
      return std::string(info.param == Way::one_at_a_time ? "OneAtATime" : info.param == Way::batch ? "Batch" : "Bulk");
    });

// In a bulk batch a duplicate unique key is found at the end, whether the
// index held it before or the batch holds it twice: do_EndBatch puts back
// the whole batch.
TEST_F(Batch, ABulkBatchFindsADuplicateAtItsEndAndPutsItselfBack) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(add(i), 0);
  const std::string dbf = get("CUST.DBF"), no = get("CUSTNO.IDX"), name = get("CUSTNAME.IDX");
  for (const int twice : {1, 40}) {
    ASSERT_EQ(do_BeginBatch(), 0);
    EXPECT_EQ(do_BulkBatch(), 0);
    for (int i = 3; i < 60; ++i) ASSERT_EQ(add(i), 0);
    EXPECT_EQ(add(twice), 0) << "found at the end";
    EXPECT_EQ(do_EndBatch(), DUPLICATE_KEY);
    EXPECT_EQ(do_InBatch(), 0);
    EXPECT_EQ(get("CUST.DBF"), dbf);
    EXPECT_EQ(get("CUSTNO.IDX"), no);
    EXPECT_EQ(get("CUSTNAME.IDX"), name);
    EXPECT_EQ(CurDHdr[0].num_recs, 3u);
  }
  EXPECT_EQ(do_BulkBatch(), -1) << "no batch";
  ASSERT_EQ(add(3), 0) << errfunc;
  EXPECT_EQ(records(), 4u);
  const auto sound = check();
  EXPECT_EQ(sound.status, 0) << sound.out;
}

// do_Add draws nothing for the records of a bulk batch; its end homes the
// cursor once, where each do_Add on its own leaves it.
TEST_F(Batch, ABulkBatchHomesTheCursorAtItsEnd) {
  ASSERT_EQ(add(0), 0);
  const int row = cur_row, col = cur_col;
  ASSERT_EQ(do_BeginBatch(), 0);
  ASSERT_EQ(do_BulkBatch(), 0);
  for (int i = 1; i < 10; ++i) ASSERT_EQ(add(i), 0);
  cur_row = 20;
  cur_col = 3;
  ASSERT_EQ(do_EndBatch(), 0) << errfunc;
  EXPECT_EQ(cur_row, row);
  EXPECT_EQ(cur_col, col);
  EXPECT_EQ(records(), 10u);
}

}  // namespace
