// kvtool forms, dump and check on files made by the library.
#include <gtest/gtest.h>

#include "records_fixture.h"
#include "tool_runner.h"

namespace {

// Runs kvtool on form, set, data and index files that the library has just written, and judges it
// by exit status and printed text. SetUp stores two customers with do_Add, writes the form and
// closes the files, so each test starts from the same finished files on disk. The check test then
// alters raw bytes of the data file through get and put, leaving the indexes as they were.
class KvtoolForms : public kvtest::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    make_customer(form);
    // The higher number goes in first, so record 0 is 10102 and record 1 is 10101: record order
    // and key order differ, and the dump tests can tell them apart.
    type_customer(form, "10102", "Beta    ");
    ASSERT_EQ(do_Add(0, 0, 0), 0);
    type_customer(form, "10101", "Alpha   ");
    form.type(4, 7, "O'Hara").type(5, 7, " -12");
    ASSERT_EQ(do_Add(0, 0, 0), 0);
    // kvtool finds the set file through the form on disk, so the form must be written after
    // create_files gave it that name.
    ASSERT_EQ(form_wr(0), 0);
    do_Close();
  }
  kvtest::ToolResult kvtool(const std::string &args) { return kvtest::run_kvtool(root().string(), args); }
  kvtest::FormCells form;
};

TEST_F(KvtoolForms, ListsTheSlots) {
  const auto r = kvtool("forms '" + host("TEST.FRM").string() + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("   1    01   01       5     2  C:\\CUST.SET"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("   2    --   --       0     0  (none)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("   3  (not written)"), std::string::npos) << r.out;
}

TEST_F(KvtoolForms, DumpsInIndexOrderAndAsCsv) {
  const auto text = kvtool("dump C:\\TEST.FRM 1");
  EXPECT_EQ(text.status, 0) << text.out;
  const auto first = text.out.find("10101"), second = text.out.find("10102");
  ASSERT_NE(first, std::string::npos) << text.out;
  EXPECT_LT(first, second) << "key order of the first index";
  EXPECT_EQ(text.out.substr(0, 4), "No  ");

  const auto all = kvtool("dump '" + host("TEST.FRM").string() + "' 1 --all --csv");
  EXPECT_EQ(all.status, 0) << all.out;
  // With --all the rows come in record order, 10102 first. The name's comma forces quotes, and the
  // amount keeps its leading blanks.
  EXPECT_EQ(all.out,
            "No,Name,field_3,field_4,field_5\r\n"
            "10102,Beta,\"Smith ,Jo\",  12.50,7\r\n"
            "10101,Alpha,\"O'Hara,Jo\", -12.50,7\r\n");
}

// A form file named by host path from elsewhere, with no KORVANE_DRIVE_C:
// C: is its folder, where the C:\ names of its set files lead; an OS/2 path
// still means the drive as the environment maps it.
TEST_F(KvtoolForms, AHostPathWithoutDriveCMapsCToItsFolder) {
  const std::string form_file = "'" + host("TEST.FRM").string() + "'";
  for (const char *command : {"dump", "check", "forms"}) {
    SCOPED_TRACE(command);
    const auto r = kvtest::run_kvtool_unmapped(
        "/", std::string(command) + " " + form_file + (std::string(command) == "forms" ? "" : " 1"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("cannot"), std::string::npos) << r.out;
  }
  EXPECT_NE(kvtest::run_kvtool_unmapped("/", "dump " + form_file + " 1").out.find("10101"), std::string::npos);
  EXPECT_NE(kvtest::run_kvtool_unmapped("/", "dump C:\\TEST.FRM 1").status, 0) << "C: is / there";

  const auto help = kvtest::run_kvtool_unmapped("/", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("makes C: its folder"), std::string::npos) << help.out;
}

TEST_F(KvtoolForms, CheckPassesAndFindsDisagreement) {
  const auto good = kvtool("check C:\\TEST.FRM 1");
  EXPECT_EQ(good.status, 0) << good.out;
  EXPECT_NE(good.out.find("C:\\CUSTNO.IDX: sound: 2 entries"), std::string::npos) << good.out;

  std::string dbf = get("CUST.DBF");
  // Byte 32 follows the header, so it is the first digit of record 0: 10102 becomes 90102 while
  // the index still holds 10102.
  dbf[32] = '9';  // the key field of record 0 no longer matches its entry
  put("CUST.DBF", dbf);
  const auto bad = kvtool("check C:\\TEST.FRM 1");
  EXPECT_EQ(bad.status, 1) << bad.out;
  EXPECT_NE(bad.out.find("holds \"90102\""), std::string::npos) << bad.out;

  // Mends the key first, so that the record count is the only disagreement left.
  dbf[32] = '1';
  // The count is little-endian at bytes 4 to 7, so its low byte alone turns 2 into 1.
  dbf[4] = 1;  // num_recs 1: record 1's entries point past the end
  put("CUST.DBF", dbf);
  const auto short_file = kvtool("check C:\\TEST.FRM 1");
  EXPECT_EQ(short_file.status, 1);
  EXPECT_NE(short_file.out.find("beyond num_recs 1"), std::string::npos) << short_file.out;
}

// Status 2 means the command could not be carried out, as opposed to the 1 that check returns for
// files that disagree.
TEST_F(KvtoolForms, UsageAndMissingFiles) {
  EXPECT_EQ(kvtool("dump C:\\TEST.FRM 18").status, 2);
  EXPECT_EQ(kvtool("check C:\\NONE.FRM 1").status, 2);
  EXPECT_EQ(kvtool("dump C:\\TEST.FRM 2").status, 2) << "form 2 has no files";
}

}  // namespace
