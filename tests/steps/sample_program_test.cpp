// The sample's step program SHOP.OOP as the README walks through it:
// File-Open of SHOP.FRM, a form taken into use, Oop-Open of SHOP.OOP,
// Oop-Run, the order form filled in, the run continued; the total is
// stored and the order printed.
#include <strings.h>

#include <cstdlib>
#include <filesystem>

#include "steps_fixture.h"

namespace {

using namespace steps_test;

class SampleProgram : public StepsTest {
 protected:
  void make_sample() {
    const std::string command = std::string(KV_TEST_BIN_DIR) + "/mksample " + root().string() + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
};

TEST_F(SampleProgram, OpenRunAndContinue) {
  make_sample();
  start();
  file_open();
  pick_form(1, false);
  s().chr('o', kv::display::kAlt);  // Oop > Open
  ASSERT_TRUE(s().dialog());
  ASSERT_TRUE(s().fill_entry(kPathEntry, "c:\\SHOP.OOP"));
  ASSERT_TRUE(s().click_item(kOpenButton));
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  ASSERT_EQ(tbl_loaded, 1);

  oop_run();
  fill_in_box(2);
  EXPECT_EQ(k().text(2, 32, 11), "O R D E R S");
  EXPECT_TRUE(wait_prompt());
  right_click();  // nothing ordered: the form is to be filled in again
  fill_in_box(2);
  type_at(10, 18, "3");
  type_at(12, 19, "  12");
  type_at(12, 24, "50");
  s().chr('r', kv::display::kCtrl);
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(field(16, 19, 9), "    37.50");
  EXPECT_TRUE(begin_prompt());
  const std::string out = printed();
  EXPECT_EQ(out.substr(0, 2), "\r\n");
  EXPECT_NE(out.find("Total.......: $    37.50"), std::string::npos);
  EXPECT_NE(out.find(std::string(30, ' ') + "Thank you.\n\r\n\r\x0C"), std::string::npos);
}

}  // namespace

namespace {

// The README's short program, written in the Syntax dialog into a new step
// file: FORM, FLOAT, +, STORE, HALT doubles the credit limit on the screen.
TEST_F(SampleProgram, WriteAShortProgramAndRunIt) {
  make_sample();
  start();
  file_open();
  pick_form(1, false);
  s().chr('o', kv::display::kAlt);  // Oop > Open, a new file
  ASSERT_TRUE(s().fill_entry(kPathEntry, "c:\\NEW.OOP"));
  ASSERT_TRUE(s().click_item(112));  // Create
  EXPECT_EQ(box().text, "Point-and-click menu: Table-Alloc.");
  s().chr('m', kv::display::kCtrl);  // Table > Alloc
  EXPECT_EQ(box().text, "Point-and-click menu: Table-Load.");
  s().chr('l', kv::display::kCtrl);  // Table > Load
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  ASSERT_EQ(tbl_loaded, 1);

  const std::vector<std::pair<Cell, USHORT>> statements = {
      {{5, 18}, 331}, {{17, 19}, 333}, {{17, 19}, 336}, {{17, 19}, 334}, {{17, 19}, 375}};
  for (const auto &[cell, button] : statements) {
    cur_row = cell.row;
    cur_col = cell.col;
    oop_syntax();
    ASSERT_TRUE(s().click_item(button));
    ASSERT_TRUE(s().click_item(381));  // Enter
    ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  }
  EXPECT_EQ(step_count, 5);

  oop_run();
  fill_in_box(1);
  type_at(17, 19, "  500");
  type_at(17, 25, "00");
  right_click();
  EXPECT_EQ(field(17, 19, 8), " 1000.00");
  EXPECT_TRUE(begin_prompt());
  s().chr('u', kv::display::kCtrl);  // Table > Store
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  // The file keeps the case it was typed in, "NEW.OOP".
  std::string stored;
  for (const auto &e : std::filesystem::directory_iterator(root()))
    if (strcasecmp(e.path().filename().c_str(), "NEW.OOP") == 0) stored = get(e.path().filename().string());
  EXPECT_NE(stored.find("FLOAT"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(SampleProgram, KvtoolListsTheProgramAsTheSourceDialogWould) {
  make_sample();
  const auto dump = kvtool("table dump 'C:\\SHOP.OOP'");
  ASSERT_EQ(dump.status, 0) << dump.out;
  EXPECT_NE(dump.out.find("  6       2       10     18    GOSUB 8"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("  10      2       16     19    STORE"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("  20      2       10     18    HALT"), std::string::npos) << dump.out;
  EXPECT_EQ(kvtool("table check 'C:\\SHOP.OOP'").status, 0);
}

}  // namespace
