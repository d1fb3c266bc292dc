// Start-up: the title box at the shell's size, the welcome screen with
// today's calendar once maximised.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "korvane_session.h"
#include "states_print.h"

namespace {

using namespace korvane_test;

// Indexed by tm_mon, 0 to 11. The blank after each name belongs to the entry: with a four-digit
// year it fills the eight cells compared at (3, 60), so tm_mon 0 and tm_year 100 give "JAN 2000".
const char *const kMonths[] = {"JAN ", "FEB ", "MAR ", "APR ", "MAY ", "JUN ",
                               "JUL ", "AUG ", "SEP ", "OCT ", "NOV ", "DEC "};

TEST(Startup, TitleBoxAtTheShellSize) {
  Korvane k;
  EXPECT_EQ(xMax, 61);
  EXPECT_EQ(yMax, 15);
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kMenu);
  const auto version = k.find("Version 1.1");
  ASSERT_TRUE(version);
  // The box is not maximised, so its origin is worked back from the text found: a match at desktop
  // (12, 30) puts the client at (5, 5). Until this is set, text() and cell() read from the wrong
  // place.
  k.set_origin(Place{version->row - 7, version->col - 25});  // it stands at (7, 25)
  EXPECT_EQ(k.text(6, 17, 25), "KORVANE for IBM OS/2 - PM");
  EXPECT_EQ(k.text(11, 15, 37), "Point-and-click at upper-right corner");
  EXPECT_EQ(k.cell(5, 10).bg, rgb(CLR_GREEN));
  EXPECT_EQ(k.cell(10, 50).bg, rgb(CLR_GREEN));
  EXPECT_EQ(k.cell(6, 17).fg, rgb(CLR_BLACK));
  EXPECT_EQ(k.cell(11, 51).bg, rgb(CLR_BLACK));  // the shadow
  EXPECT_EQ(k.cell(11, 15).fg, rgb(CLR_WHITE));
  EXPECT_EQ(k.cell(4, 10).bg, 0xFFFFFFu);                     // the rest of the client is white
  EXPECT_TRUE(k.find("KORVANE for IBM OS/2 - PM Ver. 1.1"));  // the frame's title
}

// The caller sets the origin to the maximised client first, since all positions here are relative
// to it.
void expect_welcome_screen(Korvane &k) {
  EXPECT_EQ(xMax, 80);
  EXPECT_EQ(yMax, 25);
  EXPECT_EQ(k.text(10, 19, 25), "Welcome to KORVANE for PM");
  EXPECT_EQ(k.text(12, 23, 25), "Point-and-click File menu");
  EXPECT_EQ(k.cell(10, 19).bg, rgb(CLR_BLUE));
  EXPECT_EQ(k.cell(12, 47).bg, rgb(CLR_BLACK));
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kNoFormFile);
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kMenu);

  // Today's calendar at (3, 60), today marked.
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  EXPECT_EQ(k.text(3, 60, 8), std::string(kMonths[today.tm_mon]) + std::to_string(today.tm_year + 1900));
  EXPECT_EQ(k.text(4, 49, 27), "SUN MON TUE WED THU FRI SAT");
  bool marked = false;
  // Six rows, because a 31-day month that starts on a Saturday takes 6 + 31 = 37 day cells, more
  // than five weeks hold.
  for (int row = 5; row <= 10; ++row) {
    for (int col = 49; col < 76; ++col) {
      // Scanning from the left makes the first pink cell the start of the number, which is read
      // without padding: one cell for 7, two for 17.
      if (k.cell(row, col).bg != rgb(CLR_PINK)) continue;
      const std::string day = std::to_string(today.tm_mday);
      EXPECT_EQ(k.text(row, col, static_cast<int>(day.size())), day);
      EXPECT_EQ(today_weekday, today.tm_wday);
      marked = true;
      break;
    }
    if (marked) break;
  }
  EXPECT_TRUE(marked);
}

TEST(Startup, AltF10ShowsTheWelcomeScreen) {
  Korvane k;
  k.maximise();
  expect_welcome_screen(k);
}

// File-Open cancelled (Esc) at the welcome screen: the welcome screen comes
// back, its hint and calendar with it.
TEST(Startup, AFileOpenCancelledAtTheWelcomeScreenShowsItAgain) {
  Korvane k;
  k.maximise();
  k.s().chr('o', kv::display::kCtrl);
  ASSERT_TRUE(k.s().dialog());
  k.s().key(Key::Esc);
  ASSERT_FALSE(k.s().dialog());
  expect_welcome_screen(k);
}

TEST(Startup, ClickOnTheMaximiseButtonShowsTheWelcomeScreen) {
  Korvane k;
  const auto button = k.find_char(0x1E);
  ASSERT_TRUE(button);
  // find_char() gives desktop coordinates, so the click goes to the session; Korvane::click()
  // would add the origin.
  k.s().click(button->row, button->col);
  // Only maximise() sets the origin itself. This comes after the click because cyClient must
  // already hold the maximised height.
  k.set_origin(Place{kv::display::kRows - cyClient / cyChar, 0});
  expect_welcome_screen(k);
}

TEST(Startup, BackAtTheShellSizeSaysGoodbyeOnEveryPaint) {
  Korvane k;
  k.maximise();
  k.s().key(Key::F5, kv::display::kAlt);  // restore
  const auto box = k.s().open_message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Point-and-click File-Exit bar");
  EXPECT_EQ(box->title, "Bye! Bye!");
  EXPECT_EQ(box->style, static_cast<ULONG>(MB_OK | MB_INFORMATION));
  k.s().answer(MBID_OK);
  // Despite its title, the box ends nothing: OK leaves the session running.
  EXPECT_FALSE(k.s().ended());
}

}  // namespace
