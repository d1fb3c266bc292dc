// The Exit confirmation, Help and the accelerators.
#include <gtest/gtest.h>

#include "korvane_session.h"
#include "kv/resources.h"
#include "states_print.h"

namespace {

using namespace korvane_test;

// Drives a headless session through the Exit question and the Help message, and reads the
// accelerator and menu resources directly. Ctrl+X and the File menu are both checked with
// expect_exit_question, which leaves the box open, so the caller has to answer it next. A failed
// ASSERT in that helper leaves the helper alone; the calling test still goes on.
void expect_exit_question(Korvane &k) {
  const auto box = k.s().open_message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Really want to end program?");
  EXPECT_EQ(box->title, "KORVANE");
  EXPECT_EQ(box->style, static_cast<ULONG>(MB_OKCANCEL | MB_QUERY));
}

TEST(Exit, CtrlXAsksAndCancelKeepsTheProgram) {
  Korvane k;
  k.maximise();
  k.s().chr('x', kv::display::kCtrl);
  expect_exit_question(k);
  ASSERT_TRUE(k.s().answer(MBID_CANCEL));
  EXPECT_FALSE(k.s().ended());
  EXPECT_EQ(k.text(10, 19, 25), "Welcome to KORVANE for PM");  // the window is intact

  // The first press sent a small x and this one a capital, so both cases of the key must reach the
  // question.
  k.s().chr('X', kv::display::kCtrl);  // and asks again
  expect_exit_question(k);
  ASSERT_TRUE(k.s().answer(MBID_OK));
  EXPECT_TRUE(k.s().ended());
  EXPECT_EQ(k.s().exit_code(), 0);
}

TEST(Exit, FileMenuExitAsksAndOkEnds) {
  Korvane k;
  k.maximise();
  k.s().chr('f', kv::display::kAlt);
  // The open menu is searched for the item's text, so the click follows the menu wherever it
  // drops. find() takes the first match from the top row down: the word must not appear higher on
  // the desktop.
  const auto exit_item = k.find("Exit");
  ASSERT_TRUE(exit_item);
  k.s().click(exit_item->row, exit_item->col);
  expect_exit_question(k);
  ASSERT_TRUE(k.s().answer(MBID_OK));
  EXPECT_TRUE(k.s().ended());
}

TEST(Help, MessageAndKeyHelpLine) {
  Korvane k;
  k.maximise();
  // Counted before the key, so that only a bell rung by Help makes the difference of 1.
  const int bells = k.s().bells();
  k.s().chr('h', kv::display::kCtrl);
  auto box = k.s().open_message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text,
            "Point-and-click the Maximize Box Buttom at upper-right corner to begin this program.\n"
            "Print Screen: Shift+F12 where the terminal has no Print Screen key.");
  EXPECT_EQ(box->title, "KORVANE");
  EXPECT_EQ(box->style, static_cast<ULONG>(MB_OK | MB_INFORMATION));
  EXPECT_EQ(k.s().bells(), bells + 1);
  k.s().answer(MBID_OK);
  EXPECT_NE(k.text(26, 0, 9), "<Ctrl F1>");  // not in the menu state

  kv::set_screen_mode(kv::ScreenMode::kUnprotected);  // a form is being designed
  k.s().chr('h', kv::display::kCtrl);
  ASSERT_TRUE(k.s().answer(MBID_OK));
  EXPECT_EQ(k.text(26, 0, 77), "<Ctrl F1>Search <F2>Index listing <F3>Update <F4>Insert <F7>Delete <F9>Repair");
  EXPECT_EQ(k.cell(26, 0).fg, rgb(CLR_BLUE));
  EXPECT_EQ(k.cell(26, 0).bg, rgb(CLR_BLACK));
  EXPECT_EQ(k.text(25, 46, 33), "<Ctrl R>Continue the step program");
}

TEST(Resources, CtrlPIsFormOptionAndAlt5HasNoAccelerator) {
  Korvane k;
  const auto *table = kv::res::find_accelerators(1);
  ASSERT_NE(table, nullptr);
  USHORT ctrl_p = 0;
  bool alt5 = false, alt6 = false;
  for (const ACCEL &a : table->entries) {
    // Keeps the command of the first Ctrl+P entry in table order; a later duplicate does not
    // replace it.
    if ((a.fs & AF_CONTROL) && (a.key == 'p' || a.key == 'P') && ctrl_p == 0) ctrl_p = a.cmd;
    if ((a.fs & AF_ALT) && a.key == '5') alt5 = true;
    if ((a.fs & AF_ALT) && a.key == '6') alt6 = true;
  }
  EXPECT_EQ(ctrl_p, IDM_FORM_OPTION);
  EXPECT_FALSE(alt5);
  EXPECT_FALSE(alt6);
  const auto *menu = kv::res::find_menu(1);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->items.size(), 31u);
}

}  // namespace
