// Files that do not belong together are refused before anything is read
// from or written to them: a set file naming one index twice or the indexes
// swapped, records of another size than the form's, a data file whose size
// disagrees with its header, and a data file cut short.
#include <kv/form_tools.h>
#include <gtest/gtest.h>

#include "records_fixture.h"

namespace {

class DamagedFiles : public kvtest::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    make_customer(form);
    rec_size = CurDHdr[0].rec_size;
    type_customer(form, "10101", "Alpha   ");
    ASSERT_EQ(do_Add(0, 0, 0), 0);
    type_customer(form, "10102", "Beta    ");
    ASSERT_EQ(do_Add(0, 0, 0), 0);
    do_Close();
  }
  static std::string set_file(const char *first, const char *second) {
    return std::string(first) + '\0' + second + '\0' + "C:\\CUST.DBF" + '\0' + '\x15';
  }
  void lower_count() {
    std::string dbf = get("CUST.DBF");
    dbf[4] = 1;
    put("CUST.DBF", dbf);
  }
  kvtest::FormCells form;
  unsigned rec_size = 0;
};

struct Damage {
  const char *name;
  int code;
  const char *file;  // the file the refusal names
};
void PrintTo(const Damage &d, std::ostream *os) { *os << d.name; }

class Refused : public DamagedFiles, public ::testing::WithParamInterface<Damage> {};

TEST_P(Refused, OpeningTheFormIsRefusedWithTheFile) {
  const std::string name = GetParam().name;
  if (name == "twice") put("CUST.SET", set_file("C:\\CUSTNO.IDX", "C:\\custno.idx"));
  if (name == "swapped") put("CUST.SET", set_file("C:\\CUSTNAME.IDX", "C:\\CUSTNO.IDX"));
  if (name == "rec_size") {
    std::string dbf = get("CUST.DBF");
    dbf[12] = static_cast<char>(rec_size - 1);
    put("CUST.DBF", dbf);
  }
  if (name == "count") lower_count();
  const std::string before = get("CUST.DBF");
  EXPECT_EQ(do_Open(0), GetParam().code);
  EXPECT_EQ(kv::records::open_problem_file(), GetParam().file);
  EXPECT_NE(kv::records::open_problem_text(GetParam().code).find(GetParam().file), std::string::npos);
  EXPECT_EQ(get("CUST.DBF"), before);
}

INSTANTIATE_TEST_SUITE_P(Files, Refused,
                         ::testing::Values(Damage{"twice", OPEN_INDEX_TWICE, "C:\\custno.idx"},
                                           Damage{"swapped", OPEN_KEY_WIDTH, "C:\\CUSTNAME.IDX"},
                                           Damage{"rec_size", OPEN_RECORD_SIZE, "C:\\CUST.DBF"},
                                           Damage{"count", OPEN_DATA_SIZE, "C:\\CUST.DBF"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Damage made while the form is open: the insertion refuses it and writes
// nothing over the records the file holds.
TEST_F(DamagedFiles, AnInsertionRefusesALoweredCount) {
  ASSERT_EQ(do_Open(0), 0);
  lower_count();
  const std::string before = get("CUST.DBF");
  type_customer(form, "10103", "Gamma   ");
  EXPECT_EQ(do_Add(0, 0, 0), -2);
  EXPECT_STREQ(errfunc, "do_Add() : ");
  EXPECT_EQ(get("CUST.DBF"), before);
  EXPECT_TRUE(entries(0, "10103").empty());
}

TEST_F(DamagedFiles, AnInsertionRefusesAnIndexOfAnotherKeyWidth) {
  ASSERT_EQ(do_Open(0), 0);
  put("CUST.SET", set_file("C:\\CUSTNAME.IDX", "C:\\CUSTNO.IDX"));
  std::strcpy(reinterpret_cast<char *>(CurDat[0].keyList[0]), "C:\\CUSTNAME.IDX");
  std::strcpy(reinterpret_cast<char *>(CurDat[0].keyList[1]), "C:\\CUSTNO.IDX");
  RDBMS[0].Handle = RDBMS[1].Handle = 0;
  const std::string name_index = get("CUSTNAME.IDX");
  type_customer(form, "10103", "Gamma   ");
  EXPECT_EQ(do_Add(0, 0, 0), -2);
  EXPECT_EQ(get("CUSTNAME.IDX"), name_index);
}

TEST_F(DamagedFiles, ARecordCutShortIsAReadFailure) {
  ASSERT_EQ(do_Open(0), 0);
  put("CUST.DBF", get("CUST.DBF").substr(0, 32 + rec_size + 4));
  form.type(2, 5, "     ");
  cur_index = 0;
  RDBMS[0].SaveKey = 1;
  EXPECT_EQ(do_Read(0), -2);
  EXPECT_STREQ(errfunc, "do_Read() : ");
  EXPECT_EQ(form.data(2, 5, 5), "     ") << "nothing of the other record is shown";
}

}  // namespace
