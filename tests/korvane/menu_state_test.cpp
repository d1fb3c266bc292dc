// The menu state: the typing surface of the welcome screen and the form
// list after File-Open.
#include <gtest/gtest.h>

#include <string>

#include "korvane/forms.h"
#include "korvane_session.h"

namespace {

using namespace korvane_test;

TEST(MenuState, TypewriterSurface) {
  Korvane k;
  k.maximise();
  k.s().type("hi");
  EXPECT_EQ(std::string(pBuffer, 2), "hi");
  EXPECT_EQ(k.text(0, 0, 2), "hi");
  EXPECT_EQ(xCursor, 2);
  k.s().key(Key::Tab);  // to the next multiple of 8
  EXPECT_EQ(xCursor, 8);
  EXPECT_EQ(std::string(pBuffer, 8), "hi      ");
  k.s().key(Key::Enter);
  EXPECT_EQ(xCursor, 0);
  EXPECT_EQ(yCursor, 1);
  k.s().key(Key::Left);  // wraps to the end of the row above
  EXPECT_EQ(xCursor, 79);
  EXPECT_EQ(yCursor, 0);
  k.s().key(Key::Home);
  k.s().key(Key::PageDown);
  EXPECT_EQ(xCursor, 0);
  EXPECT_EQ(yCursor, 24);
  EXPECT_EQ(blink, -1);
}

TEST(MenuState, FormListAfterFileOpen) {
  Korvane k;
  k.maximise();
  k.s().chr('o', kv::display::kCtrl);
  ASSERT_TRUE(k.s().dialog());  // Directory/Path: cancelled
  k.s().click_item(114);
  EXPECT_EQ(task_mode, 1);
  EXPECT_EQ(FPT, 0);
  EXPECT_EQ(k.cell(5, 5).bg, rgb(CLR_DARKCYAN));  // the screen was cleared
  k.s().key(Key::Down);
  k.s().key(Key::Down);
  EXPECT_EQ(FPT, 2 * 1920);
  EXPECT_EQ(k.cursor().row, 5);
  EXPECT_EQ(k.cursor().col, 16);
  k.s().key(Key::Up);
  EXPECT_EQ(FPT, 1920);
  k.s().key(Key::Up);
  k.s().key(Key::Up);  // above the first row: back to the first form
  EXPECT_EQ(FPT, 0);
  for (int i = 0; i < 20; ++i) k.s().key(Key::Down);  // the list ends at row 18
  EXPECT_EQ(FPT, 15 * 1920);
  EXPECT_EQ(k.cursor().row, 18);
}

}  // namespace
