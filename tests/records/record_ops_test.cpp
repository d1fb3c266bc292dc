// do_Add, do_Update, do_Delete and do_Read against the index engine and the
// data file bytes.
#include <kv/faults.h>
#include <kv/lock_leases.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "records_fixture.h"
#include "tool_runner.h"

namespace {

using kv::dos::Op;

class RecordOps : public kvtest::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    make_customer(form);
    rec_size = CurDHdr[0].rec_size;
  }
  std::string record(unsigned long r) { return get("CUST.DBF").substr(32 + r * rec_size, rec_size); }
  // The record bytes the customer form gives for the typed data.
  static std::string expected_record(const std::string &no, const std::string &name) {
    // The Num (R) field's first cell comes twice: as position 79 of row 5
    // and as column 0 of row 6.
    return no + name + "Smith ," + "Jo  " + "  12" + "50" + " " + "  7" + std::string(2, '\0');
  }
  void insert(const char *no, const char *name) {
    type_customer(form, no, name);
    ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc << " " << errcde;
  }
  kvtest::FormCells form;
  unsigned rec_size = 0;
};

TEST_F(RecordOps, InsertWithTwoKeyFields) {
  insert("10101", "Alpha   ");
  insert("10102", "Beta    ");
  const std::string dbf = get("CUST.DBF");
  EXPECT_EQ(dbf.size(), 32u + 2u * rec_size);
  EXPECT_EQ(kvtest::u32(dbf, 4), 2u);
  EXPECT_EQ(CurDHdr[0].num_recs, 2u);
  EXPECT_EQ(CurDHdr[0].f_offset, 32u + 2u * rec_size);
  EXPECT_EQ(record(1), expected_record("10102", "Beta    "));
  EXPECT_EQ(entries(0, "10101"), std::vector<long>{0});
  EXPECT_EQ(entries(1, "Alpha   "), std::vector<long>{0});
  EXPECT_EQ(entries(0, "10102"), std::vector<long>{1});
  EXPECT_EQ(entries(1, "Beta    "), std::vector<long>{1});
  EXPECT_EQ(records_flag, 1);
  ASSERT_EQ(form_wr(0), 0);
  const auto check = kvtest::run_kvtool(root().string(), "check C:\\TEST.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;
}

// The system calls of an insertion with two keys: one lock of the whole
// data file and the size check; for each index one lock of the whole file
// and one seek that learns its size; the record's append. Each lock is then
// kept as a lease (nobody waits), and the next insertion takes them back:
// it costs the size check and the append alone. The leaves and the data
// header are written through the files' mappings; the journal and the
// header read add no call.
TEST_F(RecordOps, AnInsertionCostsItsLocksItsWritesAndUnderItsLeasesItsAppend) {
  // Long enough for any machine: the leases are kept, and still there for
  // the next one.
  kv::dos::set_lease_times(std::chrono::minutes(1), std::chrono::minutes(1));
  insert("10101", "Alpha   ");
  insert("10102", "Beta    ");
  kv::dos::end_leases();
  type_customer(form, "10103", "Gamma   ");
  kv::dos::reset_syscall_count();
  ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc << " " << errcde;
  EXPECT_EQ(kv::dos::syscall_count(), 7u);
  type_customer(form, "10104", "Delta   ");
  kv::dos::reset_syscall_count();
  ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc << " " << errcde;
  EXPECT_EQ(kv::dos::syscall_count(), 2u);
  EXPECT_EQ(entries(0, "10103"), std::vector<long>{2});
  EXPECT_EQ(record(2), expected_record("10103", "Gamma   "));
  EXPECT_EQ(entries(0, "10104"), std::vector<long>{3});
  EXPECT_EQ(record(3), expected_record("10104", "Delta   "));
}

TEST_F(RecordOps, DuplicateUniqueKeyIsRefusedAndNothingWritten) {
  insert("10101", "Alpha   ");
  const std::string before = get("CUST.DBF");
  type_customer(form, "10101", "Gamma   ");
  EXPECT_EQ(do_Add(0, 0, 0), DUPLICATE_KEY);
  EXPECT_EQ(cur_row, 2);
  EXPECT_EQ(cur_col, 5);
  EXPECT_EQ(get("CUST.DBF"), before);
  EXPECT_EQ(index_keys(0), 1);
  EXPECT_EQ(index_keys(1), 1) << "the name key was not inserted either";
  EXPECT_STREQ(indexKey, "10101") << "data entry titles its message with the refused key";
  // The same AlpKy key twice is fine.
  type_customer(form, "10103", "Alpha   ");
  EXPECT_EQ(do_Add(0, 0, 0), 0);
  std::vector<long> both = entries(1, "Alpha   ");
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, (std::vector<long>{0, 1}));
}

// The record operations build their keys from the form and pass them on:
// whatever an earlier search left in indexKey, of another width too, plays
// no part.
TEST_F(RecordOps, KeysComeFromTheFormWhateverIndexKeyHolds) {
  std::memset(indexKey, 'x', sizeof indexKey - 1);
  indexKey[sizeof indexKey - 1] = '\0';
  insert("10101", "Alpha   ");
  EXPECT_EQ(Korvane[0].Key_Len, 6u);
  EXPECT_EQ(Korvane[1].Key_Len, 9u);
  EXPECT_EQ(entries(0, "10101"), std::vector<long>{0});
  EXPECT_EQ(entries(1, "Alpha   "), std::vector<long>{0});
  std::memset(indexKey, 'y', sizeof indexKey - 1);
  RDBMS[0].SaveKey = 0;
  cur_index = 0;
  ASSERT_EQ(do_Delete(0, 0, 0), 0) << errfunc << " " << errcde;
  EXPECT_EQ(index_keys(0), 0);
  EXPECT_EQ(index_keys(1), 0);
}

TEST_F(RecordOps, EmptyKeyIsMissing) {
  type_customer(form, "10101", " lpha   ");
  const std::string before = get("CUST.DBF");
  EXPECT_EQ(do_Add(0, 0, 0), MISSING_KEY);
  EXPECT_EQ(cur_row, 3);
  EXPECT_EQ(get("CUST.DBF"), before);
  EXPECT_EQ(index_keys(0), 0);
  form.type(3, 7, "Alpha   ");
  EXPECT_EQ(do_Add(0, 3, 7), 0) << "the resumed insertion completes";
  EXPECT_EQ(index_keys(0), 1);
}

// Entries are aligned before they are stored, so a short right-aligned key
// starts with blanks; only a key of nothing but blanks is missing.
TEST_F(RecordOps, ShortRightAlignedKeyIsNotEmpty) {
  type_customer(form, "     ", "Alpha   ");
  EXPECT_EQ(do_Add(0, 0, 0), MISSING_KEY);
  EXPECT_EQ(cur_row, 2);
  EXPECT_EQ(cur_col, 5);
  EXPECT_EQ(index_keys(0), 0);
  EXPECT_EQ(index_keys(1), 0);
  form.type(2, 5, "   12");
  EXPECT_EQ(do_Add(0, 2, 5), 0) << errfunc << " " << errcde;
  EXPECT_EQ(entries(0, "   12"), std::vector<long>{0});
  EXPECT_EQ(record(0), expected_record("   12", "Alpha   "));
}

TEST_F(RecordOps, FullDataFileIsRefused) {
  std::string dbf = get("CUST.DBF");
  dbf[4] = dbf[5] = dbf[6] = '\xFF';
  dbf[7] = '\x7F';  // 2147483647 records
  put("CUST.DBF", dbf);
  type_customer(form, "10101", "Alpha   ");
  EXPECT_EQ(do_Add(0, 0, 0), DATA_FILE_FULL);
  EXPECT_EQ(index_keys(0), 0);
}

TEST_F(RecordOps, ReadBackIntoTheForm) {
  insert("10101", "Alpha   ");
  insert("10102", "Beta    ");
  form.type(2, 5, "     ").type(3, 7, "        ").type(6, 0, "   ");
  cur_index = 0;
  RDBMS[0].SaveKey = 1;
  ASSERT_EQ(do_Read(0), 0);
  EXPECT_EQ(form.data(2, 5, 5), "10102");
  EXPECT_EQ(form.data(3, 7, 8), "Beta    ");
  EXPECT_EQ(form.data(6, 0, 3), "  7");
  EXPECT_EQ(RDBMS[0].fndfg, 1u);
  EXPECT_EQ(form.data_at(eod_row, eod_col), END_OF_DATA);
}

// do_Fetch leaves the form's buffers as do_Read does, record by record,
// without a system call: no change is under way, so the record is read
// through the file's mapping, and the header kept since the file was opened
// stands.
TEST_F(RecordOps, FetchFillsTheFormAsReadDoes) {
  insert("10101", "Alpha   ");
  insert("   12", "Beta    ");
  cur_index = 0;
  for (long r : {1L, 0L}) {
    RDBMS[0].SaveKey = r;
    form.type(2, 5, "xxxxx").type(3, 7, "yyyyyyyy");
    ASSERT_EQ(do_Read(0), 0);
    const std::string types(wbuf, KV_CELLS), data(wdbuf, KV_CELLS);
    form.type(2, 5, "xxxxx").type(3, 7, "yyyyyyyy");
    RDBMS[0].fndfg = 0;
    kv::dos::reset_syscall_count();
    ASSERT_EQ(do_Fetch(), 0);
    EXPECT_EQ(kv::dos::syscall_count(), 0u);
    EXPECT_EQ(std::string(wbuf, KV_CELLS), types);
    EXPECT_EQ(std::string(wdbuf, KV_CELLS), data);
    EXPECT_EQ(RDBMS[0].fndfg, 1u);
  }
  EXPECT_EQ(form.data(2, 5, 5), "10101");
  kv::dos::fail_call(kv::dos::Op::read, 1, ERROR_READ_FAULT);
  EXPECT_EQ(do_Fetch(), -2);
  EXPECT_STREQ(errfunc, "do_Read() : ");
}

// A record read the system refuses fails with the read code and leaves the
// fields alone, releasing the record's lock.
TEST_F(RecordOps, ARefusedRecordReadFails) {
  insert("10101", "Alpha   ");
  form.type(2, 5, "     ");
  cur_index = 0;
  RDBMS[0].SaveKey = 0;
  kv::dos::fail_call(kv::dos::Op::read, 2, ERROR_READ_FAULT);  // the header, then the record
  EXPECT_EQ(do_Read(0), -2);
  EXPECT_STREQ(errfunc, "do_Read() : ");
  EXPECT_EQ(form.data(2, 5, 5), "     ");
  kv::dos::reset_faults();
  EXPECT_EQ(do_Read(0), 0);
  EXPECT_EQ(form.data(2, 5, 5), "10101");
}

TEST_F(RecordOps, UpdateKeepsKeyBytesAndMarksByteD) {
  insert("10101", "Alpha   ");
  type_customer(form, "99999", "Changed ");
  form.type(6, 0, " 42");
  ASSERT_EQ(do_Update(0), 0) << errfunc;
  const std::string r = record(0);
  EXPECT_EQ(r.substr(0, 13), "10101Alpha   ") << "key bytes stay";
  EXPECT_EQ(r.substr(rec_size - 6, 4), "  42") << "the column-0 cell, twice";
  EXPECT_EQ(r[rec_size - 2], '\x15');
  EXPECT_EQ(r[rec_size - 1], '\0');
  EXPECT_EQ(entries(0, "10101"), std::vector<long>{0});
  EXPECT_EQ(do_Update(5), -1) << "no such record";
}

TEST_F(RecordOps, DeleteRemovesEveryIndexEntryAndKeepsTheRecord) {
  insert("10101", "Alpha   ");
  insert("10102", "Beta    ");
  const std::string before = get("CUST.DBF");
  type_customer(form, "10101", "Alpha   ");
  cur_index = 1;
  RDBMS[1].SaveKey = 0;
  ASSERT_EQ(do_Delete(0, 0, 0), 0) << errfunc;
  EXPECT_TRUE(entries(0, "10101").empty());
  EXPECT_TRUE(entries(1, "Alpha   ").empty());
  EXPECT_EQ(entries(0, "10102"), std::vector<long>{1});
  EXPECT_EQ(get("CUST.DBF"), before) << "num_recs and the record bytes unchanged";
  ASSERT_EQ(form_wr(0), 0);
  const auto check = kvtest::run_kvtool(root().string(), "check C:\\TEST.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("C:\\CUSTNO.IDX: sound: 1 entries"), std::string::npos) << check.out;
  cur_index = 0;
  ASSERT_EQ(rdIDXhd(), 0);
  char key[] = "10101";
  EXPECT_EQ(locate_index(0, reinterpret_cast<unsigned char *>(key)), -2);
}

// A deletion that waits at an empty key belongs to the record it started
// on: deleting another record starts over with that record's keys.
TEST_F(RecordOps, DeletionWaitingAtAnEmptyKeyIsDroppedForAnotherRecord) {
  insert("10101", "Alpha   ");
  insert("10102", "Beta    ");
  type_customer(form, "10101", "        ");
  cur_index = 0;
  RDBMS[0].SaveKey = 0;
  ASSERT_EQ(do_Delete(0, 0, 0), 0);
  EXPECT_TRUE(entries(0, "10101").empty());
  EXPECT_EQ(entries(1, "Alpha   "), std::vector<long>{0}) << "waits at the name key";

  type_customer(form, "10102", "Beta    ");
  RDBMS[0].SaveKey = 1;
  ASSERT_EQ(do_Delete(0, 0, 0), 0) << errfunc << " " << errcde;
  EXPECT_TRUE(entries(0, "10102").empty());
  EXPECT_TRUE(entries(1, "Beta    ").empty());
  EXPECT_EQ(entries(1, "Alpha   "), std::vector<long>{0});
}

TEST_F(RecordOps, RelationalFormSharesIndexesAndKeepsItsDataFile) {
  const std::string base_form(wbuf, 1896);
  ASSERT_EQ(form_wr(0), 0);
  // Form 2: no key fields, referential number 01.
  kvtest::FormCells rel;
  rel.nulls().label(0, 0, "02").label(0, 3, std::string(13, '\x09')).field(1, 0, FLD_ALPHA_L, 4);
  rel.label(23, 77, "01").finish();
  cur_form = 1;
  FPT = 1920;
  ASSERT_EQ(create_files("C:\\ORDER.SET", {}), 0) << errcde;
  const std::string set = get("ORDER.SET");
  const std::string listed =
      std::string("C:\\CUSTNO.IDX") + '\0' + "C:\\CUSTNAME.IDX" + '\0' + "C:\\ORDER.DBF" + '\0' + '\x15';
  EXPECT_EQ(set.substr(0, listed.size()), listed);
  ASSERT_EQ(form_wr(0), 0);
  EXPECT_EQ(get("ORDER.DBF").size(), 32u);

  // Insert on form 1; form 2 follows.
  related_forms[1] = 1;
  cur_form = 0;
  FPT = 0;
  form.use();
  ASSERT_EQ(form_rd(0), 0);
  ASSERT_EQ(do_Open(0), 0);
  type_customer(form, "10101", "Alpha   ");
  ASSERT_EQ(do_Add(0, 0, 0), 0);
  EXPECT_EQ(cur_form, 1) << "the related form waits for its data";
  EXPECT_EQ(std::string(wbuf, 2), "02");
  form.type(1, 0, "Ab  ");
  ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc << errcde;
  EXPECT_EQ(cur_form, 0);
  EXPECT_EQ(std::string(wbuf, 2), "01") << "back on the base form";
  const std::string order = get("ORDER.DBF");
  ASSERT_EQ(order.size(), 32u + 7u);
  EXPECT_EQ(order.substr(32, 5), "AAb  ") << "(1, 0) is visited twice";
  EXPECT_EQ(kvtest::u32(order, 4), 1u);
  EXPECT_EQ(kvtest::u32(get("CUST.DBF"), 4), 1u);
  EXPECT_EQ(index_keys(0), 1);
  for (const char *n : {"1", "2"}) {
    const auto check = kvtest::run_kvtool(root().string(), std::string("check C:\\TEST.FRM ") + n);
    EXPECT_EQ(check.status, 0) << check.out;
  }
}

struct Injected {
  Op op;
  unsigned long nth;
  int expected;
};
void PrintTo(const Injected &c, std::ostream *os) { *os << static_cast<int>(c.op) << "#" << c.nth; }

class RecordFaults : public RecordOps, public ::testing::WithParamInterface<Injected> {};

// The data file's steps in do_Add: open, the record-number lock, the header
// read, and the record and header writes after the keys (counted back from
// the end of a complete insertion).
TEST_P(RecordFaults, InsertReportsTheFailingStep) {
  insert("10099", "Minus   ");
  kv::dos::reset_faults();
  insert("10100", "Zero    ");  // an insertion like the one that fails
  const unsigned long writes = kv::dos::call_count(Op::write);
  Injected c = GetParam();
  if (c.op == Op::write) c.nth = writes + 1 - c.nth;
  type_customer(form, "10101", "Alpha   ");
  if (c.op == Op::open) do_Close();  // the data file is opened again, not reused
  kv::dos::reset_faults();
  kv::dos::fail_call(c.op, c.nth, ERROR_ACCESS_DENIED);
  EXPECT_EQ(do_Add(0, 0, 0), c.expected);
  EXPECT_EQ(errcde, c.expected);
  EXPECT_STREQ(errfunc, "do_Add() : ");
  kv::dos::reset_faults();
  EXPECT_EQ(do_Add(0, 0, 0), 0) << "the next call completes the insertion " << errfunc;
  EXPECT_EQ(kvtest::u32(get("CUST.DBF"), 4), 3u);
  EXPECT_EQ(get("CUST.DBF").size(), 32u + 3u * rec_size);
  EXPECT_EQ(record(2), expected_record("10101", "Alpha   "));
  EXPECT_EQ(index_keys(0), 3);
  EXPECT_EQ(index_keys(1), 3);
}

// For writes, nth counts back from the last write (1: the header rewrite).
INSTANTIATE_TEST_SUITE_P(Steps, RecordFaults,
                         ::testing::Values(Injected{Op::open, 1, -1}, Injected{Op::lock, 1, -8},
                                           Injected{Op::read, 1, -2}, Injected{Op::write, 1, -3},
                                           Injected{Op::write, 2, -3}));

// A record write that fails after the keys went in leaves nothing of the
// insertion behind: the keys are rolled back, and the next call inserts the
// form's data whole.
TEST_F(RecordOps, AFailedRecordWriteLeavesNothingBehind) {
  insert("10100", "Zero    ");
  const unsigned long writes = kv::dos::call_count(Op::write);
  insert("10101", "Alpha   ");
  const unsigned long per_insert = kv::dos::call_count(Op::write) - writes;
  type_customer(form, "10102", "Beta    ");
  const std::string before = get("CUST.DBF");
  kv::dos::reset_faults();
  kv::dos::fail_call(Op::write, per_insert - 1, ERROR_WRITE_FAULT);  // the record
  ASSERT_EQ(do_Add(0, 0, 0), -3);
  kv::dos::reset_faults();
  EXPECT_TRUE(entries(0, "10102").empty());
  EXPECT_TRUE(entries(1, "Beta    ").empty());
  EXPECT_EQ(get("CUST.DBF"), before);
  EXPECT_TRUE(!exists("CUST.DBF.JNL") || get("CUST.DBF.JNL").rfind("KVJ1", 0) != 0)
      << "the journal is ended after the rollback";
  ASSERT_EQ(form_wr(0), 0);
  const auto check = kvtest::run_kvtool(root().string(), "check C:\\TEST.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;

  ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc << " " << errcde;
  EXPECT_EQ(kvtest::u32(get("CUST.DBF"), 4), 3u);
  EXPECT_EQ(record(2), expected_record("10102", "Beta    "));
  EXPECT_EQ(entries(0, "10102"), std::vector<long>{2});
  EXPECT_EQ(entries(1, "Beta    "), std::vector<long>{2});
}

TEST_F(RecordOps, ReadAndUpdateFailures) {
  insert("10101", "Alpha   ");
  cur_index = 0;
  RDBMS[0].SaveKey = 0;
  do_Close();  // do_Read then opens the data file itself
  kv::dos::fail_call(Op::open, 1, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(do_Read(0), -1);
  // A data file whose shared state is new is read under the locks.
  const auto unsettle = [&] { std::filesystem::remove(host("CUST.DBF.SHM")); };
  unsettle();
  kv::dos::fail_call(Op::lock, 2, ERROR_LOCK_VIOLATION);
  EXPECT_EQ(do_Read(0), -8) << "the record lock";
  kv::dos::reset_faults();
  unsettle();
  kv::dos::fail_call(Op::unlock, 2, ERROR_LOCK_VIOLATION);
  EXPECT_EQ(do_Read(0), -9);
  kv::dos::reset_faults();
  kv::dos::fail_call(Op::write, 1, ERROR_DISK_FULL);
  EXPECT_EQ(do_Update(0), -3);
  EXPECT_STREQ(errfunc, "do_Update() : ");
  kv::dos::reset_faults();
  kv::dos::fail_call(Op::lock, 2, ERROR_LOCK_VIOLATION);
  EXPECT_EQ(do_Update(0), -8);
}

}  // namespace
