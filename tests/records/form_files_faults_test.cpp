// Injected failures while a form's files are opened and made, and damaged
// form files fed to every pass over the cells.
#include <gtest/gtest.h>

#include <random>

#include "records_fixture.h"

namespace {

using kv::dos::Op;

struct Injected {
  Op op;
  unsigned long nth;
  int expected;
};
void PrintTo(const Injected &c, std::ostream *os) { *os << static_cast<int>(c.op) << "#" << c.nth; }

class OpenFaults : public kvtest::RecordsTest, public ::testing::WithParamInterface<Injected> {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    make_customer(form);
    do_Close();
  }
  kvtest::FormCells form;
};

// do_Open: the set file read by do_Count (open, lock), the index files
// (open, header lock and unlock) and the data file (open, header lock).
TEST_P(OpenFaults, OpenReportsTheFailingStep) {
  const Injected c = GetParam();
  kv::dos::fail_call(c.op, c.nth, ERROR_ACCESS_DENIED);
  EXPECT_EQ(do_Open(0), c.expected);
  EXPECT_EQ(errcde, c.expected);
  kv::dos::reset_faults();
  EXPECT_EQ(do_Open(0), 0) << "nothing is left locked";
}

INSTANTIATE_TEST_SUITE_P(Steps, OpenFaults,
                         ::testing::Values(Injected{Op::open, 1, -2},  // set file (do_Count)
                                           Injected{Op::lock, 1, -8},  // set file lock
                                           Injected{Op::unlock, 1, -9}, Injected{Op::open, 3, -1},  // first index file
                                           Injected{Op::lock, 2, -8},                               // its header
                                           Injected{Op::unlock, 3, -9}, Injected{Op::open, 5, -1},  // data file
                                           Injected{Op::lock, 4, -8}));                             // its header

TEST_F(OpenFaults, OpenNamesItselfInErrfunc) {
  kv::dos::fail_call(Op::open, 3, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(do_Open(0), -1);
  EXPECT_STREQ(errfunc, "do_Open() :");
  kv::dos::fail_call(Op::open, 1, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(do_Open(0), -2);
  EXPECT_STREQ(errfunc, "do_Count() : ");
}

class CreateFaults : public kvtest::RecordsTest {};

TEST_F(CreateFaults, IndexAndDataFileCreation) {
  kvtest::FormCells form;
  design_customer(form);
  std::strcpy(dlg_file_name, "C:\\CUST.SET");
  ASSERT_EQ(do_Create(0), NEXT_INDEX_NAME);
  records_flag = 1;
  std::strcpy(dlg_file_name, "C:\\A.IDX");
  kv::dos::fail_call(Op::write, 1, ERROR_DISK_FULL);
  EXPECT_EQ(do_Create(0), -2) << "the index header cannot be written";
  EXPECT_STREQ(errfunc, "do_Create() : ");
  kv::dos::reset_faults();
  ASSERT_EQ(do_Create(0), NEXT_INDEX_NAME);
  std::strcpy(dlg_file_name, "C:\\B.IDX");
  kv::dos::fail_call(Op::open, 3, ERROR_ACCESS_DENIED);  // the data file, after the index probe and open
  EXPECT_EQ(do_Create(0), -2);
  EXPECT_TRUE(exists("B.IDX")) << "the index was made; the data file failed";
  kv::dos::reset_faults();
  EXPECT_EQ(do_Create(0), 0);
  EXPECT_EQ(get("CUST.DBF").size(), 32u);
}

// A set or index file name that is there but cannot be opened read-write
// (read-only, or held by another program): creation fails and the file
// stays as it was.
TEST_F(CreateFaults, AFileThatIsThereIsNotDeletedWhenItCannotBeOpened) {
  kvtest::FormCells form;
  design_customer(form);
  put("CUST.SET", "the user's set file");
  put("A.IDX", "the user's index");
  std::strcpy(dlg_file_name, "C:\\CUST.SET");
  records_flag = 0;
  kv::dos::fail_call(Op::open, 1, ERROR_ACCESS_DENIED, kv::dos::Repeat::from_then_on);
  EXPECT_EQ(do_Create(0), -1);
  kv::dos::reset_faults();
  EXPECT_EQ(get("CUST.SET"), "the user's set file");

  design_customer(form);
  std::strcpy(dlg_file_name, "C:\\NEW.SET");
  ASSERT_EQ(do_Create(0), NEXT_INDEX_NAME);
  records_flag = 1;
  std::strcpy(dlg_file_name, "C:\\A.IDX");
  kv::dos::fail_call(Op::open, 1, ERROR_ACCESS_DENIED, kv::dos::Repeat::from_then_on);
  EXPECT_EQ(do_Create(0), -2);
  kv::dos::reset_faults();
  EXPECT_EQ(get("A.IDX"), "the user's index");
}

TEST_F(CreateFaults, SetFilePlaceholderFailures) {
  kvtest::FormCells form;
  design_customer(form);
  std::strcpy(dlg_file_name, "C:\\CUST.SET");
  kv::dos::fail_call(Op::lock, 1, ERROR_LOCK_VIOLATION);
  EXPECT_EQ(do_Setfile(0), -8);
  kv::dos::reset_faults();
  kv::dos::fail_call(Op::unlock, 1, ERROR_LOCK_VIOLATION);
  EXPECT_EQ(do_Setfile(0), -9);
}

// Random bytes as a stored form: every pass over the cells stays inside the
// buffers and ends.
TEST_F(CreateFaults, DamagedFormFilesNeverOverrun) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    std::string bytes(1920, ' ');
    for (char &b : bytes) b = static_cast<char>(random() % (round % 2 ? 40 : 256));
    put("TEST.FRM", bytes);
    kvtest::FormCells form;
    FPT = 0;
    ASSERT_EQ(form_rd(0), 0);
    check_entries(0);
    mark_blank_fields();
    justify_fields(0);
    form_chk(0);
    initTree();
    do_Count();
    cur_index = 0;
    do_Read(0);
    do_Add(0, 0, 0);
    do_Delete(0, 0, 0);
    do_Close();
  }
}

}  // namespace
