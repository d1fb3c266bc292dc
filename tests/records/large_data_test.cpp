// A data file beyond 2 GB (sparse): records across byte 0x7FFFFFF0 and past
// it are inserted, read back, deleted, and kvtool check finds the form sound.
#include <kv/le32.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "records_fixture.h"
#include "tool_runner.h"

namespace {

class LargeDataFile : public kvtest::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    make_customer(form);
    rec_size = CurDHdr[0].rec_size;
    // Empty records up to the one that holds byte 0x7FFFFFF0, never written.
    across = (0x7FFFFFF0UL - 32) / rec_size;
    {
      std::fstream f(root() / "CUST.DBF", std::ios::in | std::ios::out | std::ios::binary);
      unsigned char count[4];
      kv::put_le32(count, static_cast<std::uint32_t>(across));
      f.seekp(4);
      f.write(reinterpret_cast<const char *>(count), 4);
    }
    std::filesystem::resize_file(root() / "CUST.DBF", 32 + across * rec_size);
  }
  kvtest::FormCells form;
  unsigned long rec_size = 0;
  unsigned long across = 0;
};

TEST_F(LargeDataFile, RecordsBeyondTwoGigabytesAreInsertedReadAndDeleted) {
  const char *numbers[] = {"10101", "10102", "10103"};
  const char *names[] = {"Alpha   ", "Beta    ", "Gamma   "};
  for (int i = 0; i < 3; ++i) {
    type_customer(form, numbers[i], names[i]);
    ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc << " " << errcde;
    EXPECT_EQ(entries(0, numbers[i]), std::vector<long>{static_cast<long>(across) + i});
  }
  EXPECT_EQ(std::filesystem::file_size(root() / "CUST.DBF"), 32 + (across + 3) * rec_size);
  EXPECT_LT(32 + across * rec_size, 0x7FFFFFF0UL);
  EXPECT_GT(32 + (across + 1) * rec_size, 0x7FFFFFF0UL) << "the first record holds the lock byte of 32-bit programs";
  ASSERT_EQ(form_wr(0), 0);  // the form as kvtool reads it, with its set file's name

  for (int i : {2, 0, 1}) {
    form.type(2, 5, "     ").type(3, 7, "        ");
    cur_index = 0;
    RDBMS[0].SaveKey = static_cast<long>(across) + i;
    ASSERT_EQ(do_Read(0), 0) << errfunc << " " << errcde;
    EXPECT_EQ(form.data(2, 5, 5), numbers[i]);
    EXPECT_EQ(form.data(3, 7, 8), names[i]);
  }

  type_customer(form, numbers[1], names[1]);
  cur_index = 0;
  RDBMS[0].SaveKey = static_cast<long>(across) + 1;
  ASSERT_EQ(do_Delete(0, 0, 0), 0) << errfunc;
  EXPECT_TRUE(entries(0, numbers[1]).empty());
  EXPECT_TRUE(entries(1, names[1]).empty());

  const auto check = kvtest::run_kvtool(root().string(), "check C:\\TEST.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("C:\\CUSTNO.IDX: sound: 2 entries"), std::string::npos) << check.out;
}

}  // namespace
