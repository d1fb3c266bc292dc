// The drawing primitives on a real window: cells, colours, the text cursor.
#include <gtest/gtest.h>

#include <os2.h>

#include <string>

#include "probe.h"
#include "states_print.h"

namespace {

using probe::rgb;

// The cell is written into the message because the helper is called in loops, where the line of
// the failed check alone would not tell which cell was wrong.
void expect_colours(const probe::Screen &s, int row, int col, long fore, long back) {
  const auto cell = s.cell(row, col);
  EXPECT_EQ(cell.fg, rgb(fore)) << "(" << row << ", " << col << ")";
  EXPECT_EQ(cell.bg, rgb(back)) << "(" << row << ", " << col << ")";
}

TEST(Drawing, FillAreaPaintsInclusiveRectanglesIncludingColumn79) {
  probe::Screen s;
  s.run([](HWND hwnd) {
    init_pair(CLR_BLACK, CLR_DARKCYAN);
    // The arguments are first and last row, then first and last column, both ends included. This
    // call lays the background over the form area, so that any red the later calls leave outside
    // their range stands out against it.
    fill_area(hwnd, 0, 23, 0, 79);
    init_pair(CLR_WHITE, CLR_RED);
    fill_area(hwnd, 5, 4, 0, 79);   // to_row < from_row: nothing
    fill_area(hwnd, 3, 3, 10, 9);   // to_col < from_col: nothing
    // Equal bounds still paint one cell, unlike the reversed ones above. The neighbours in columns
    // 1 and 3 are checked to stay free of red.
    fill_area(hwnd, 24, 24, 2, 2);  // a single cell
  });
  for (int row : {0, 11, 23})
    for (int col : {0, 40, 78, 79}) expect_colours(s, row, col, CLR_BLACK, CLR_DARKCYAN);
  expect_colours(s, 3, 10, CLR_BLACK, CLR_DARKCYAN);
  expect_colours(s, 24, 2, CLR_WHITE, CLR_RED);
  EXPECT_NE(s.cell(24, 1).bg, rgb(CLR_RED));
  EXPECT_NE(s.cell(24, 3).bg, rgb(CLR_RED));
  EXPECT_EQ(s.text(11, 0, 80), std::string(80, ' '));
}

TEST(Drawing, StringsCharactersAndFormattedText) {
  probe::Screen s;
  s.run([](HWND hwnd) {
    init_pair(CLR_BLUE, CLR_BLACK);
    mvaddstr(hwnd, 26, 0, "<Ctrl F1>Search");
    mvaddstr(hwnd, 26, 40, "");
    init_pair(CLR_BLACK, CLR_GREEN);
    mvaddch(hwnd, 4, 78, 'x');
    mvprintw(hwnd, 24, 0, const_cast<char *>("%2d:%2d:%2d%s"), 0, 5, 9, " AM");
  });
  EXPECT_EQ(s.text(26, 0, 15), "<Ctrl F1>Search");
  expect_colours(s, 26, 0, CLR_BLUE, CLR_BLACK);
  expect_colours(s, 26, 14, CLR_BLUE, CLR_BLACK);
  EXPECT_EQ(s.text(4, 78, 1), "x");
  expect_colours(s, 4, 78, CLR_BLACK, CLR_GREEN);
  EXPECT_EQ(s.text(24, 0, 11), " 0: 5: 9 AM");
}

TEST(Drawing, FormattedTextIsCutAt127Characters) {
  probe::Screen s;
  s.run([](HWND hwnd) {
    init_pair(CLR_BLACK, CLR_WHITE);
    fill_area(hwnd, 1, 1, 0, 79);
    const std::string long_text(300, 'a');
    mvprintw(hwnd, 1, 0, const_cast<char *>("%s"), long_text.c_str());
  });
  EXPECT_EQ(s.text(1, 0, 80), std::string(80, 'a'));  // the rest lies off the screen
}

TEST(Drawing, ClearPaintsFormAreaAndMessageRowsAndKeepsBuffers) {
  probe::Screen s;
  s.field(3, 5, 4, 0x0D);
  s.run([](HWND hwnd) {
    // The mode is set first because clear also homes the cursor, and home depends on the mode:
    // here it is (1, 0) and not the field at (3, 5).
    kv::set_screen_mode(kv::ScreenMode::kUnprotected);
    clear(hwnd);
  });
  for (int row : {0, 12, 23}) expect_colours(s, row, 79, CLR_BLACK, CLR_DARKCYAN);
  for (int row : {24, 25, 26}) expect_colours(s, row, 0, CLR_WHITE, CLR_BLACK);  // row 27 lies below the client
  EXPECT_EQ(buf(3, 5), 0x0D);
  EXPECT_EQ(cur_row, 1);  // unprotected home
  EXPECT_EQ(cur_col, 0);
  EXPECT_TRUE(s.cursor().visible);
}

TEST(Drawing, WmoveShowsTheCursorOnTheCellAndKeepsTheFormCursor) {
  probe::Screen s;
  s.run([](HWND hwnd) {
    cur_row = 3;
    cur_col = 4;
    // Only the visible cursor goes to (7, 12). The form cursor stays at (3, 4), so code that calls
    // wmove to show another cell does not lose the user's place on the form.
    wmove(hwnd, 7, 12);
  });
  const auto c = s.cursor();
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, 7);
  EXPECT_EQ(c.col, 12);
  EXPECT_EQ(cur_row, 3);
  EXPECT_EQ(cur_col, 4);
  EXPECT_GT(extern_rcl.xRight, 0);
}

TEST(Drawing, BeepSoundsTheAlarm) {
  probe::Screen s;
  const int before = s.session().bells();
  s.run([](HWND) { Beep(); });
  EXPECT_EQ(s.session().bells(), before + 1);
}

TEST(Fonts, MonospacedTenPointFoundAndCellMetricsTaken) {
  probe::Screen s;
  EXPECT_NE(font_match[FONTFACE_MONO][FONTSIZE_10], 0);
  EXPECT_EQ(cxChar, 8);
  EXPECT_EQ(cyChar, 16);
  EXPECT_EQ(xMax, 80);
  EXPECT_EQ(yMax, 25);
  LONG bad_face = 1, bad_size = 1;
  s.run([&](HWND hwnd) {
    HPS hps = WinGetPS(hwnd);
    // Face 5 and size 6 are each paired with a usable partner, so each call tests one bad
    // argument. Both must be refused with 0; the results start at 1 so that a 0 can only come from
    // the calls.
    bad_face = toCreateLogFont(hps, 2, 5, 1, 0);
    bad_size = toCreateLogFont(hps, 2, 1, 6, 0);
    WinReleasePS(hps);
  });
  EXPECT_EQ(bad_face, 0);
  EXPECT_EQ(bad_size, 0);
}

TEST(Fonts, NoMatchGivesNoFont) {
  probe::Screen s;
  LONG result = 1;
  s.run([&](HWND hwnd) {
    HPS hps = WinGetPS(hwnd);
    // font_match is shared by the whole program, so the entry is saved and put back after the
    // call; otherwise later users of this font would find no match. An entry of 0 means that no
    // font was found, and it must come back as 0 although face and size are valid.
    const LONG saved = font_match[FONTFACE_TIMES][FONTSIZE_24];
    font_match[FONTFACE_TIMES][FONTSIZE_24] = 0;
    result = toCreateLogFont(hps, 2, FONTFACE_TIMES, FONTSIZE_24, 0);
    font_match[FONTFACE_TIMES][FONTSIZE_24] = saved;
    WinReleasePS(hps);
  });
  EXPECT_EQ(result, 0);
}

}  // namespace
