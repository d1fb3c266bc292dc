// Whole runs on the headless display whose output file and code file are
// compared byte for byte with golden files under tests/data/part.
#include "part_session.h"

namespace {

using namespace part_test;

using Golden = PartTest;

TEST_F(Golden, SampleShopWithRenameAndDeclarations) {
  make_sample();
  start_maximised();
  create_table();
  path_file("SHOP.FRM");
  ASSERT_TRUE(headers_open());

  // CUSTOMERS: listed, member 1 renamed, the structure written.
  continue_run();
  enter(1, "number");
  continue_run();
  // Declaring needs a type first.
  declare(1);
  answer_box("Point-and-click the radio button.", "Integer ? Long ? Double ? Float ?", MBID_OK);
  // The number key is a text member: answered Yes.
  declare(1, kInteger);
  answer_question(MBID_YES);
  declare(1, kInteger);
  answer_box("Already declared.", "Moves customer.number to dbuf(5,18).", MBID_OK);
  // The date member, answered Yes: its movers and date checks.
  declare(6, kInteger);
  answer_question(MBID_YES);
  // The money member: Integer refused, Double and Float converters.
  declare(7, kInteger);
  answer_box("Double or Float type declaration only.", "$Dollar & Cent type.", MBID_OK);
  declare(7, kDouble);
  declare(7, kDouble);
  answer_box("Already declared.", "Converts customer.amount_7 to a double precision value.", MBID_OK);
  declare(7, kFloat);
  // Continue writes the money member's movers and moves on to ORDERS.
  continue_run();
  EXPECT_EQ(FPT, 1920);
  EXPECT_NE(row(8).find("char order[6];"), std::string::npos) << row(8);

  // ORDERS: the structure, Integer and Long for the two Num fields.
  continue_run();
  declare(1, kInteger);
  declare(3, kLong);  // the movers of member 1, then member 3 on the same press
  declare(3, kDouble);
  answer_box("Integer or long type declaration only.", "Num (L)", MBID_OK);
  // The item, a text member: the movers of member 3 first, then the question.
  declare(2, kLong);
  answer_question(MBID_YES);
  continue_run();
  EXPECT_GE(FPT, 30720);
  answer_end_of_run("SHOP.c");

  expect_golden("shop.c", file("SHOP.c"));
  expect_merged("SHOP", {"customer.u"});  // the member file was read back
}

// Every field type, labels with symbols and too short to name a member, a
// money field, a date, and 22 members on one form (listed in two pages).
}  // namespace
namespace part_test {
FormFileImage every_type_form_file() {
  FormFileImage f;
  f.form(1, "C:\\ALLTYPES.SET")
      .label(2, 1, "Alpha R:")
      .field(2, 10, 0x0b, 8)
      .label(2, 20, "e-mail")
      .field(2, 27, 0x0c, 5)
      .label(2, 32, ",")
      .field(2, 33, 0x0c, 4)
      .label(3, 1, "Alpha L:")
      .field(3, 10, 0x0d, 6)
      .label(3, 20, "NumL")
      .field(3, 25, 0x0e, 5)
      .label(4, 1, "Num R")
      .field(4, 10, 0x10, 5)
      .label(4, 20, "$:")
      .money(4, 25, 6)
      .label(5, 1, "AlpNum")
      .field(5, 10, 0x13, 7)
      .label(5, 20, "Ascii")
      .field(5, 27, 0x14, 9)
      .label(6, 1, "Since")
      .date(6, 10)
      .label(6, 20, "#")
      .date(6, 22)
      .label(7, 1, "Key L")
      .field(7, 10, 0x19, 6)
      .label(7, 20, "Key R")
      .field(7, 27, 0x1a, 6)
      .label(8, 1, "Name key")
      .field(8, 10, 0x1b, 6)
      .label(8, 16, ",")
      .field(8, 17, 0x1b, 5)
      .label(9, 1, "NumKy L")
      .field(9, 10, 0x1c, 4)
      .label(9, 20, "NumKy R")
      .field(9, 30, 0x1d, 4)
      .label(10, 1, "AlNmKy")
      .field(10, 10, 0x1e, 5)
      .label(10, 20, "AsciiKy")
      .field(10, 30, 0x1f, 5)
      .label(11, 1, "2nd line")
      .field(11, 10, 0x0d, 4)
      .label(12, 1, "Phone no:")
      .field(12, 11, 0x13, 10)
      .label(13, 1, "e-mail")
      .field(13, 10, 0x0d, 12)
      .label(14, 1, "x:")
      .field(14, 10, 0x0d, 3)
      .label(15, 1, "Phone")
      .field(15, 10, 0x0b, 3);
  return f;
}

}  // namespace part_test
namespace {
TEST_F(Golden, EveryFieldTypeOnOneForm) {
  every_type_form_file().save(host("ALL.FRM"));
  // An index for each of the seven key fields, in grid order, and the data file.
  make_set_file("ALLTYPES.SET", {"C:\\KEYL.IDX", "C:\\KEYR.IDX", "C:\\NAMEKEY.IDX", "C:\\NUMKYL.IDX", "C:\\NUMKYR.IDX",
                                 "C:\\ALNMKY.IDX", "C:\\ASCIIKY.IDX", "C:\\ALLTYPES.DBF"});
  start_maximised();
  create_table("ALL.TBL");
  path_file("ALL.FRM");
  ASSERT_TRUE(headers_open());
  continue_run();  // members 1 to 19
  EXPECT_NE(row(26).find("19"), std::string::npos);
  continue_run();  // 20 to 23 and the closing line
  EXPECT_NE(row(11).find("} alltypes;"), std::string::npos) << row(11);
  continue_run();        // the structure
  declare(4, kInteger);  // NumL: integer
  declare(5, kLong);     // the movers of 4, then Num R: long
  declare(6, kFloat);    // the movers of 5, then the money field: float
  declare(7, kInteger);  // the movers of 6, then AlpNum, a text member
  answer_question(MBID_YES);
  declare(9, kInteger);  // the date
  answer_question(MBID_YES);
  declare(13, kInteger);  // the AlpNameKy member with its comma
  answer_question(MBID_YES);
  declare(8, kInteger);  // a text member answered No: nothing
  answer_question(MBID_NO);
  declare(4, kDouble);
  answer_box("Integer or long type declaration only.", "Num (R)", MBID_OK);
  continue_run();
  answer_end_of_run("ALL.c");
  expect_golden("all.c", file("ALL.c"));
  expect_merged("ALL");
}

}  // namespace
