// kvtool rebuild makes every index of a form again from its data file: the
// way back from an index damaged beyond what the journal guards (bytes
// written over by another program, a disk that lost a block).
#include <gtest/gtest.h>

#include <cstdio>

#include "records_fixture.h"
#include "tool_runner.h"

namespace {

class Rebuild : public kvtest::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    make_customer(form);
    rec_size = CurDHdr[0].rec_size;
    for (int k = 0; k < kCustomers; ++k) {
      char no[8], name[12];
      std::snprintf(no, sizeof no, "%05d", 10000 + k);
      std::snprintf(name, sizeof name, "N%04d   ", k);
      type_customer(form, no, name);
      ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc;
    }
    ASSERT_EQ(form_wr(0), 0);
    do_Close();
  }
  kvtest::ToolResult kvtool(const std::string &args) { return kvtest::run_kvtool(root().string(), args); }
  static constexpr int kCustomers = 120;
  kvtest::FormCells form;
  unsigned rec_size = 0;
};

TEST_F(Rebuild, MendsADamagedIndex) {
  std::string index = get("CUSTNAME.IDX");
  for (std::size_t i = 32 + 24; i < 32 + 600; ++i) index[i] = 'X';  // entries of the first node written over
  put("CUSTNAME.IDX", index);
  ASSERT_NE(kvtool("check C:\\TEST.FRM 1").status, 0);

  const auto rebuilt = kvtool("rebuild C:\\TEST.FRM 1");
  EXPECT_EQ(rebuilt.status, 0) << rebuilt.out;
  EXPECT_NE(rebuilt.out.find("C:\\CUSTNAME.IDX: 120 entries from 120 records"), std::string::npos) << rebuilt.out;
  const auto check = kvtool("check C:\\TEST.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_FALSE(exists("CUSTNAME.ID$")) << "the new file is gone once it replaced the old";
  EXPECT_TRUE(!exists("CUST.DBF.JNL") || get("CUST.DBF.JNL").rfind("KVJ1", 0) != 0) << "no operation is left half done";
  ASSERT_EQ(do_Open(0), 0);
  EXPECT_EQ(entries(1, "N0077   "), std::vector<long>{77});
  EXPECT_EQ(entries(0, "10077"), std::vector<long>{77});
}

TEST_F(Rebuild, LeavesOutAndReportsADuplicateUniqueKey) {
  std::string dbf = get("CUST.DBF");
  dbf.replace(32 + 5 * rec_size, 5, "10003");  // record 5 takes record 3's number
  put("CUST.DBF", dbf);
  const auto rebuilt = kvtool("rebuild C:\\TEST.FRM 1");
  EXPECT_EQ(rebuilt.status, 1) << rebuilt.out;
  EXPECT_NE(rebuilt.out.find("record 5: key \"10003\" is held by an earlier record: left out"), std::string::npos)
      << rebuilt.out;
  ASSERT_EQ(do_Open(0), 0);
  EXPECT_EQ(entries(0, "10003"), std::vector<long>{3});
  EXPECT_EQ(index_keys(0), kCustomers - 1);
  EXPECT_EQ(index_keys(1), kCustomers);
  // The record left out of one index is in the other: check says so.
  const auto check = kvtool("check C:\\TEST.FRM 1");
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("its indexes hold different numbers of entries: C:\\CUSTNO.IDX 119 C:\\CUSTNAME.IDX 120"),
            std::string::npos)
      << check.out;
}

TEST_F(Rebuild, RefusesBadUse) {
  EXPECT_EQ(kvtool("rebuild C:\\TEST.FRM").status, 2);
  EXPECT_EQ(kvtool("rebuild C:\\TEST.FRM 5").status, 2);
}

}  // namespace
