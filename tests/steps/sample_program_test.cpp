// The sample's step program SHOP.OOP as the README walks through it:
// File-Open of SHOP.FRM, a form taken into use, Oop-Open of SHOP.OOP,
// Oop-Run, the order form filled in, the run continued; the total is
// stored and the order printed.
#include <cstdlib>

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
