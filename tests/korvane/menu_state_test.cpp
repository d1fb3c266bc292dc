// The menu state: the typing surface of the welcome screen and the form
// list after File-Open.
#include <gtest/gtest.h>

#include <string>

#include "korvane/forms.h"
#include "korvane_session.h"
#include "states_print.h"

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
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kMenu);
}

// A cancelled File-Open lists no form file and leaves none in use (the
// form list itself is tested with a form file in tests/designer).
TEST(MenuState, CancelledFileOpenLeavesNoFormFileInUse) {
  Korvane k;
  k.maximise();
  k.s().chr('o', kv::display::kCtrl);
  ASSERT_TRUE(k.s().dialog());  // Directory/Path: cancelled
  k.s().click_item(114);
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kNoFormFile);
  EXPECT_EQ(FPT, 0);
  EXPECT_EQ(k.cell(5, 5).bg, rgb(CLR_DARKCYAN));  // the screen was cleared
}

}  // namespace
