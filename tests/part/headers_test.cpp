// The Headers dialog's input checks and what they leave behind.
#include "part_session.h"

namespace {

using namespace part_test;

class Headers : public PartTest {
 protected:
  void SetUp() override {
    PartTest::SetUp();
    make_sample();
    start_maximised();
    create_table();
    path_file("SHOP.FRM");
    ASSERT_TRUE(headers_open());
    continue_run();  // the customer form listed
  }
};

// A rename survives the input errors after it: the member file written
// with the structure holds the new name the structure has.
TEST_F(Headers, InputErrorsKeepTheRenames) {
  enter(1, "num");
  enter(0, "x");
  answer_box("Invalid structure member number.", "Error:", MBID_CANCEL);
  s().fill_entry(120, "");
  s().click_item(124);
  answer_box("Enter the structure member number now.", "Missing:", MBID_OK);
  enter(2, "");
  answer_box("Enter the structure variable name now.", "Missing:", MBID_OK);
  enter(2, "2nd");
  answer_box("Use letters, digits and '_', not starting with a digit.", "Invalid structure member name.", MBID_OK);
  enter(2, "num");  // member 1's new name
  answer_box("Another member of the structure has this name.", "Invalid structure member name.", MBID_OK);
  enter(3, "city");  // member 4's name
  answer_box("Another member of the structure has this name.", "Invalid structure member name.", MBID_OK);
  for (const char *reserved : {"int", "struct", "main", "hAB", "buf", "slot", "ioerr", "do_Add"}) {
    enter(2, reserved);
    answer_box("A word of C or a name the program itself uses.", "Invalid structure member name.", MBID_OK);
  }
  enter(1, "num");  // its own name again
  continue_run();
  EXPECT_NE(file("SHOP.c").find("char num[6];"), std::string::npos);
  EXPECT_NE(file("SHOP.c").find("char contact[23];"), std::string::npos);
  const std::string members = file("customer.u");
  EXPECT_EQ(members.substr(0, 12), "char num[6];");
  EXPECT_NE(members.find("char name[20];"), std::string::npos);  // the refused names changed nothing
}

// One press declares: a Declare on another member after a numeric one
// writes the movers that wait and then declares the member; after a date
// or text member answered Yes the radio buttons still hold their type.
TEST_F(Headers, EachDeclareDeclaresItsMember) {
  continue_run();  // the structure
  declare(7, kDouble);
  declare(6, kInteger);  // the date: the movers of 7 first, then the question
  answer_question(MBID_YES);
  EXPECT_FALSE(s().open_message_box());
  declare(7, kFloat);  // after the date: Float's converter at once
  declare(1);          // the number key, the radio button still on Float
  answer_question(MBID_YES);
  EXPECT_FALSE(s().open_message_box());
  const std::string code = file("SHOP.c1");
  const std::size_t movers = code.find("void dbufTOcustomer_amount_7(void)");
  const std::size_t date = code.find("void dbufTOcustomer_customer_2_6(void)");
  const std::size_t number = code.find("void dbufTOcustomer_customer(void)");
  ASSERT_NE(movers, std::string::npos) << code;
  ASSERT_NE(date, std::string::npos) << code;
  ASSERT_NE(number, std::string::npos) << code;
  EXPECT_LT(movers, date);
  EXPECT_NE(code.find("float float_amount_7(void)"), std::string::npos);
}

// The dialog closed with Esc and opened again from the menu: the run that
// ends there ends the program as one that never closed it.
TEST_F(Headers, ReopenedFromTheMenuTheRunStillEndsTheProgram) {
  continue_run();  // CUSTOMERS' structure
  s().key(Key::Esc);
  answer_box("before ending this task ?", "Do you like to declare any data type", MBID_NO);
  ASSERT_FALSE(headers_open());
  EXPECT_FALSE(s().ended());
  s().chr('t', kAlt);
  ASSERT_TRUE(headers_open());
  continue_run();  // ORDERS
  continue_run();  // its structure
  continue_run();  // past the last form
  answer_end_of_run("SHOP.c");
  EXPECT_TRUE(s().ended());
}

// After the last form new names come too late.
TEST_F(Headers, TheProgramEndsWithTheRun) {
  continue_run();  // CUSTOMERS' structure
  continue_run();  // ORDERS
  continue_run();  // its structure
  continue_run();  // past the last form
  EXPECT_GE(FPT, 30720);
  answer_end_of_run("SHOP.c");
  // The Path/File dialog returns with the last form read: as Exit.
  EXPECT_TRUE(s().ended());
}

}  // namespace

namespace {

using namespace part_test;

using Listing = PartTest;

// A full page of 19 members leaves no row for the closing line: the next
// Continue shows it on a page of its own, and only then is the structure
// written.
TEST_F(Listing, NineteenMembersCloseOnTheNextPage) {
  FormFileImage f;
  f.form(1, "C:\\FULL.SET");
  for (int n = 0; n < 19; ++n) f.label(n + 2, 1, "Item" + std::to_string(n)).field(n + 2, 8, 0x0d, 4);
  f.save(host("FULL.FRM"));
  start_maximised();
  create_table();
  path_file("FULL.FRM");
  continue_run();
  EXPECT_NE(row(26).find("char item18[4];"), std::string::npos) << row(26);
  continue_run();
  EXPECT_NE(row(8).find("} full;"), std::string::npos) << row(8);
  EXPECT_FALSE(exists("FULL.c") && file("FULL.c").find("struct {") != std::string::npos);
  continue_run();
  EXPECT_NE(file("FULL.c").find("char item18[4];"), std::string::npos);
}

// Writing the structure of more than 19 members draws members 20 on over
// the rows of the first ones: each row shows the one member drawn last.
TEST_F(Listing, WritingManyMembersLeavesNoOldTextBehind) {
  FormFileImage f;
  f.form(1, "C:\\BIG.SET");
  for (int n = 0; n < 22; ++n)
    f.label(n + 1, 1, "Entry" + std::string(1, static_cast<char>('a' + n))).field(n + 1, 7, 0x0d, 4);
  f.save(host("BIG.FRM"));
  start_maximised();
  create_table();
  path_file("BIG.FRM");
  continue_run();  // members 1 to 19
  continue_run();  // 20 to 22 and the closing line
  continue_run();  // the structure
  ASSERT_NE(file("BIG.c").find("} big;"), std::string::npos);
  // Members 20, 21 and 22 on rows 8 to 10, the closing line on row 11.
  const auto cells = [](std::string shown) {
    shown.resize(28, ' ');
    return shown;
  };
  EXPECT_EQ(text(8, 0, 28), cells(" 20    char entryt[4];")) << row(8);
  EXPECT_EQ(text(10, 0, 28), cells(" 22    char entryv[4];")) << row(10);
  EXPECT_EQ(text(11, 0, 28), cells("       } big;")) << row(11);
  EXPECT_EQ(text(12, 0, 28), cells(" 5     char entrye[4];")) << row(12);
}

}  // namespace
