// The session of docs/sample.md in a real terminal: korvane in tmux on the
// sample of `make run`; SHOP.FRM is opened through the file dialog, a
// customer is found by its key, a new one is inserted and found again.
#include "sample_session.h"

namespace {

using namespace session_test;

// From the title box to the form list of SHOP.FRM.
void open_shop(const TmuxKorvane &tmux) {
  ASSERT_TRUE(tmux.wait_for_text("Point-and-click at upper-right corner")) << tmux.screen() << tmux.errors();
  tmux.keys("M-F10");
  ASSERT_TRUE(tmux.wait_for_text("Welcome to KORVANE for PM")) << tmux.screen();
  tmux.keys("C-o");
  ASSERT_TRUE(tmux.wait_for_text("Path/File:")) << tmux.screen();
  // Into the entry field beside its label, then the name and Enter, which
  // presses the default button, Open.
  const auto [row, col] = tmux.find("Path/File:");
  tmux.click(row, col + 12);
  tmux.type("c:\\SHOP.FRM");
  ASSERT_TRUE(tmux.wait_for_text("c:\\SHOP.FRM")) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("01 C:\\CUSTOMER.SET")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("02 C:\\ORDERS.SET"), std::string::npos);
}

void end_with_ctrl_x(const TmuxKorvane &tmux) {
  tmux.keys("C-x");
  ASSERT_TRUE(tmux.wait_for_text("Really want to end program?")) << tmux.screen();
  tmux.keys("Enter");  // OK is the default button
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.screen();
  EXPECT_EQ(tmux.exit_status(), 0) << tmux.errors();
}

// Enter on the customer form, then customer 1005 found by its number.
void find_ellis_and_sons(const TmuxKorvane &tmux) {
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("C U S T O M E R S")) << tmux.screen();
  tmux.type("1005");
  tmux.keys("C-F1");
  ASSERT_TRUE(tmux.wait_for_text("Ellis and Sons")) << tmux.screen();
}

class SampleInTmux : public SampleSession {};

TEST_F(SampleInTmux, OpensShopFrmFromTheFileMenu) {
  TmuxKorvane &tmux = start();
  ASSERT_TRUE(tmux.started());
  open_shop(tmux);
  end_with_ctrl_x(tmux);
}

TEST_F(SampleInTmux, FindInsertAndFindAgain) {
  TmuxKorvane &tmux = start();
  ASSERT_TRUE(tmux.started());
  open_shop(tmux);

  // The customer form, found by its number.
  find_ellis_and_sons(tmux);

  // A new customer: Delete clears the fields and puts the cursor on the
  // number; Tab goes on to the name. F4 stores it and brings up the order
  // form; F4 there ends the set of records.
  tmux.keys("Delete");
  ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Ellis and Sons") == std::string::npos; }))
      << tmux.screen();
  tmux.type("1099");
  tmux.keys("Tab");
  tmux.type("Fox Lighting");
  tmux.keys("F4");
  ASSERT_TRUE(tmux.wait_for_text("O R D E R S")) << tmux.screen();
  tmux.type("7001");
  tmux.keys("F4");
  ASSERT_TRUE(tmux.wait_for_text("C U S T O M E R S")) << tmux.screen();

  // Found again by its number.
  tmux.keys("Delete");
  ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Fox Lighting") == std::string::npos; })) << tmux.screen();
  tmux.type("1099");
  tmux.keys("C-F1");
  ASSERT_TRUE(tmux.wait_for_text("Fox Lighting")) << tmux.screen();
  end_with_ctrl_x(tmux);
}

// A refused insert ends the insertion: its "Inserting...." leaves the status
// row with the message, and later commands do not find it there.
TEST_F(SampleInTmux, ARefusedInsertLeavesNoInsertingBehind) {
  TmuxKorvane &tmux = start();
  ASSERT_TRUE(tmux.started());
  open_shop(tmux);
  find_ellis_and_sons(tmux);
  tmux.keys("F4");  // 1005 once more
  ASSERT_TRUE(tmux.wait_for_text("Duplicate key values are not allowed.")) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Duplicate key") == std::string::npos; })) << tmux.screen();
  EXPECT_EQ(tmux.screen().find("Inserting"), std::string::npos) << tmux.screen();
  tmux.keys("Delete");
  tmux.type("1006");
  tmux.keys("C-F1");
  ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Ellis and Sons") == std::string::npos; }))
      << tmux.screen();
  EXPECT_EQ(tmux.screen().find("Inserting"), std::string::npos) << tmux.screen();
  end_with_ctrl_x(tmux);
}

// xterm and tmux have no Print Screen key to send: Shift+F12 prints the
// form with its data all the same.
TEST_F(SampleInTmux, ShiftF12PrintsTheScreen) {
  TmuxKorvane &tmux = start();
  ASSERT_TRUE(tmux.started());
  open_shop(tmux);
  find_ellis_and_sons(tmux);
  tmux.keys("S-F12");
  const fs::path printer = dir() / "PRN.TXT";
  EXPECT_TRUE(tmux.wait_for([&] {
    return kvtest::read_whole_file(printer).find("Name........: Ellis and Sons") != std::string::npos;
  })) << kvtest::read_whole_file(printer);
  end_with_ctrl_x(tmux);
}

}  // namespace

namespace {

// The step program of the sample: Oop-Open of SHOP.OOP, its listing in the
// Source dialog, Oop-Run, a wait continued with the right mouse button and
// one with Ctrl+R.
TEST_F(SampleInTmux, StepProgramOpenListRunAndContinue) {
  TmuxKorvane &tmux = start();
  ASSERT_TRUE(tmux.started());
  open_shop(tmux);
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("C U S T O M E R S")) << tmux.screen();

  tmux.keys("M-o");  // Oop > Open
  ASSERT_TRUE(tmux.wait_for_text("Path/File:")) << tmux.screen();
  const auto [row, col] = tmux.find("Path/File:");
  tmux.click(row, col + 12);
  tmux.type("c:\\SHOP.OOP");
  ASSERT_TRUE(tmux.wait_for_text("c:\\SHOP.OOP")) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Path/File:") == std::string::npos; })) << tmux.screen();

  tmux.keys("M-p");  // Oop > Source...
  ASSERT_TRUE(tmux.wait_for_text("Source...")) << tmux.screen();
  tmux.keys("Down");
  tmux.keys("Down");
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Step #")) << tmux.screen();
  const auto [list_row, list_col] = tmux.find("List");
  tmux.click(list_row, list_col + 1);
  ASSERT_TRUE(tmux.wait_for_text("STEP #  FORM #  ROW #  COL #  SYNTAX")) << tmux.screen();
  ASSERT_TRUE(tmux.wait_for_text("GOSUB 8")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("Thank you."), std::string::npos);
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Step #") == std::string::npos; })) << tmux.screen();

  tmux.keys("M-p");  // Oop > Run
  ASSERT_TRUE(tmux.wait_for_text("Source...")) << tmux.screen();
  tmux.keys("r");
  ASSERT_TRUE(tmux.wait_for_text("Fill in the form.")) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Click-right-mouse-botton to continue")) << tmux.screen();
  ASSERT_TRUE(tmux.wait_for_text("O R D E R S")) << tmux.screen();

  // Nothing ordered yet: the right button goes on, and the program asks again.
  const auto [title_row, title_col] = tmux.find("O R D E R S");
  tmux.click(title_row, title_col, 2);
  ASSERT_TRUE(tmux.wait_for_text("Fill in the form.")) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Fill in the form.") == std::string::npos; }))
      << tmux.screen();
  tmux.type("3");
  tmux.keys("Tab");
  tmux.type("  1250");
  ASSERT_TRUE(tmux.wait_for_text("12.50")) << tmux.screen();
  tmux.keys("C-r");  // the keyboard's way to continue
  ASSERT_TRUE(tmux.wait_for_text("37.50")) << tmux.screen();
  ASSERT_TRUE(tmux.wait_for_text("Click-right-mouse-button to begin")) << tmux.screen();
  end_with_ctrl_x(tmux);
}

}  // namespace
