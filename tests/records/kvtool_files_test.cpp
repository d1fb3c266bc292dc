// kvtool and the files a form names: a header that claims more records than
// the file holds is reported, not read; the names of a set file are OS/2
// names on the mapped drives, never host paths; the reading commands work
// on read-only files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "records_fixture.h"
#include "tool_runner.h"

namespace {

// Runs kvtool against a small customer form and checks its exit status and output when the files
// are inconsistent, misdirected or write-protected. The fixture adds one record, writes the form
// and closes it, so each test starts from a consistent set on disk. Tests then alter bytes, names
// or modes under the fixture's root and run the tool there. Status 1 goes with a fault found in
// the data, 2 with a file that cannot be opened.
class KvtoolFiles : public kvtest::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    make_customer(form);
    type_customer(form, "10101", "Alpha   ");
    ASSERT_EQ(do_Add(0, 0, 0), 0);
    ASSERT_EQ(form_wr(0), 0);
    do_Close();
  }
  kvtest::ToolResult kvtool(const std::string &args) { return kvtest::run_kvtool(root().string(), args); }
  kvtest::FormCells form;
};

TEST_F(KvtoolFiles, DumpOfAHeaderClaimingTwoBillionRecordsIsBounded) {
  std::string dbf = get("CUST.DBF");
  // Bytes 4 to 7 hold the record count, low byte first: 00 94 35 77 reads as 0x77359400.
  dbf[4] = 0;
  dbf[5] = '\x94';
  dbf[6] = '\x35';
  dbf[7] = '\x77';  // 2000000000
  put("CUST.DBF", dbf);
  const auto dump = kvtool("dump C:\\TEST.FRM 1 --all");
  EXPECT_EQ(dump.status, 1) << dump.out;
  EXPECT_NE(dump.out.find("the header counts 2000000000 records, the file holds 1"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("10101"), std::string::npos) << "the record the file holds is shown";
  const auto check = kvtool("check C:\\TEST.FRM 1");
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("num_recs runs beyond the file"), std::string::npos) << check.out;
}

TEST_F(KvtoolFiles, ASetFileNamingAHostPathOutsideTheDriveIsRefused) {
  const std::filesystem::path outside = root().parent_path() / ("outside-" + std::to_string(getpid()));
  std::filesystem::create_directories(outside);
  // The outside file is a real copy, so a missing file cannot explain the refusal.
  std::filesystem::copy_file(host("CUST.DBF"), outside / "CUST.DBF");
  const std::string set = get("CUST.SET");
  // Two index names come first and the data file last, each ended by a NUL, with 0x15 closing the
  // list.
  put("CUST.SET", std::string("C:\\CUSTNO.IDX") + '\0' + "C:\\CUSTNAME.IDX" + '\0' + (outside / "CUST.DBF").string() +
                      '\0' + '\x15');
  const auto check = kvtool("check C:\\TEST.FRM 1");
  EXPECT_EQ(check.status, 2) << check.out;
  EXPECT_NE(check.out.find("cannot open the data file"), std::string::npos) << check.out;
  std::filesystem::remove_all(outside);
}

TEST_F(KvtoolFiles, ReadingCommandsWorkOnReadOnlyFiles) {
  // Root bypasses permission bits, so mode 0444 would prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  for (const char *f : {"TEST.FRM", "CUST.SET", "CUST.DBF", "CUSTNO.IDX", "CUSTNAME.IDX"}) chmod(host(f).c_str(), 0444);
  EXPECT_EQ(kvtool("check C:\\TEST.FRM 1").status, 0);
  EXPECT_EQ(kvtool("dump C:\\TEST.FRM 1").status, 0);
  EXPECT_EQ(kvtool("forms C:\\TEST.FRM").status, 0);
  EXPECT_EQ(kvtool("index check C:\\CUSTNO.IDX").status, 0);
  for (const char *f : {"TEST.FRM", "CUST.SET", "CUST.DBF", "CUSTNO.IDX", "CUSTNAME.IDX"}) chmod(host(f).c_str(), 0644);
}

}  // namespace
