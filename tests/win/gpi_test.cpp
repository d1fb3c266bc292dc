// Drawing into the client: character strings at the cell origin, filled
// rectangles, colour tables and background mix, clipping, the font
// inventory, and the text cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "test_program.h"

using kv::display::Key;
using kv::headless::Session;
using namespace wintest;

namespace {

// Client row r is screen row r + 2. The maximised client is 432 / 16 = 27 rows high, so its rows 0
// to 26 are screen rows 2 to 28.
constexpr int kClientRow = 2;  // maximised: title bar and action bar above

// Works on a maximised window, so that the client is a fixed 80 by 27 cells and tests can name
// cells by plain numbers.
struct Drawing : ::testing::Test {
  Session s{test_main};
  LONG cx = 0, cy = 0;
  void SetUp() override {
    // Maximise before the size is read: at the shell position the client is only 17 * 16 = 272
    // high, and draw() would place its rows from the wrong top.
    s.key(Key::F10, kv::display::kAlt);
    run(s, [this](HWND client) {
      RECTL r;
      WinQueryWindowRect(client, &r);
      cx = r.xRight;
      cy = r.yTop;
    });
  }
  // Draws text the way the screen library does: fresh PS, monospaced font,
  // colours, overpaint, the string at the cell's character origin.
  void draw(int row, int col, const char *text, LONG fg, LONG bg, bool overpaint = true) {
    run(s, [=, this](HWND client) {
      HPS hps = WinGetPS(client);
      // Only the size and face name are filled in. With lMatch left zero the font is found by its
      // attributes.
      FATTRS fat{};
      fat.usRecordLength = sizeof fat;
      std::strcpy(fat.szFacename, "System Monospaced");
      EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fat), FONT_MATCH);
      GpiSetCharSet(hps, 1);
      GpiSetColor(hps, fg);
      GpiSetBackColor(hps, bg);
      // A fresh space leaves the background alone, so without this call bg has no effect on the
      // cell.
      if (overpaint) GpiSetBackMix(hps, BM_OVERPAINT);
      // Window coordinates count up from the bottom, rows count down from the top. The cell's
      // lower edge is cy - (row + 1) * 16, and the baseline is 4 above it, the font's descender.
      // With cy 432, row 0 gives y 420 and row 26 gives y 4.
      POINTL pt{col * 8, cy + 4 - (row + 1) * 16};
      GpiCharStringAt(hps, &pt, static_cast<LONG>(std::strlen(text)), const_cast<PCH>(text));
      // Go back to the default set first, so that font 1 is no longer the current one when its id
      // is deleted.
      GpiSetCharSet(hps, LCID_DEFAULT);
      GpiDeleteSetId(hps, 1);
      WinReleasePS(hps);
    });
  }
};

}  // namespace

TEST_F(Drawing, CharStringAtLandsInTheCellWithTheColours) {
  EXPECT_EQ(cx, 640);
  EXPECT_EQ(cy, 432);
  draw(0, 0, "Head", CLR_BLACK, CLR_DARKCYAN);
  draw(24, 44, "Click", CLR_PINK, CLR_BLACK);
  draw(26, 75, "12345678", CLR_YELLOW, CLR_BLUE);  // runs past column 79: clipped
  EXPECT_EQ(s.text(kClientRow, 0, 4), "Head");
  auto c = s.cell(kClientRow, 0);
  EXPECT_EQ(c.fg, 0x000000u);
  EXPECT_EQ(c.bg, 0x008080u);
  EXPECT_EQ(s.text(kClientRow + 24, 44, 5), "Click");
  EXPECT_EQ(s.cell(kClientRow + 24, 44).fg, 0xFF00FFu);
  EXPECT_EQ(s.cell(kClientRow + 24, 44).bg, 0x000000u);
  EXPECT_EQ(s.text(kClientRow + 26, 75, 5), "12345");
  EXPECT_EQ(s.cell(kClientRow + 26, 79).bg, 0x0000FFu);
}

TEST_F(Drawing, PaletteOfTheDefaultColourTable) {
  const std::pair<LONG, std::uint32_t> colours[] = {
      {CLR_WHITE, 0xFFFFFF},    {CLR_BLACK, 0x000000},    {CLR_BLUE, 0x0000FF},     {CLR_RED, 0xFF0000},
      {CLR_PINK, 0xFF00FF},     {CLR_GREEN, 0x00FF00},    {CLR_CYAN, 0x00FFFF},     {CLR_YELLOW, 0xFFFF00},
      {CLR_DARKBLUE, 0x000080}, {CLR_DARKCYAN, 0x008080}, {CLR_PALEGRAY, 0xCCCCCC},
  };
  int col = 0;
  for (auto [index, rgb] : colours) {
    // The same index serves as text and background colour, so one cell checks both uses. Each
    // colour has its own column and can't be mistaken for the one before.
    draw(5, col, "x", index, index);
    EXPECT_EQ(s.cell(kClientRow + 5, col).bg, rgb) << index;
    EXPECT_EQ(s.cell(kClientRow + 5, col).fg, rgb) << index;
    ++col;
  }
}

TEST_F(Drawing, WithoutOverpaintTheBackgroundStays) {
  // Two blanks in overpaint mode lay down a green background. The second draw asks for blue
  // without overpaint, so only its letters may change the cells.
  draw(3, 10, "  ", CLR_BLACK, CLR_GREEN);
  draw(3, 10, "ab", CLR_RED, CLR_BLUE, false);
  EXPECT_EQ(s.text(kClientRow + 3, 10, 2), "ab");
  EXPECT_EQ(s.cell(kClientRow + 3, 10).fg, 0xFF0000u);
  EXPECT_EQ(s.cell(kClientRow + 3, 10).bg, 0x00FF00u);
}

TEST_F(Drawing, FillRectInRgbModeAndRestoredState) {
  run(s, [](HWND client) {
    HPS hps = WinGetPS(client);
    // The colour table belongs to the saved state. In RGB mode 0x123456 is the colour itself;
    // after the restore, CLR_RED is looked up as an index again.
    LONG id = GpiSavePS(hps);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    // The right and top edges are exclusive: x from 8 up to 40 is columns 1 to 4, y from 384 up to
    // 416 is rows 2 and 1.
    RECTL r{8, 432 - 3 * 16, 5 * 8, 432 - 1 * 16};  // rows 1 and 2, columns 1 to 4
    WinFillRect(hps, &r, 0x123456);
    GpiRestorePS(hps, id);
    RECTL one{0, 0, 8, 16};  // the bottom-left cell, index colours again
    WinFillRect(hps, &one, CLR_RED);
    WinReleasePS(hps);
  });
  EXPECT_EQ(s.cell(kClientRow + 1, 1).bg, 0x123456u);
  EXPECT_EQ(s.cell(kClientRow + 2, 4).bg, 0x123456u);
  // The neighbours above, below and to the right catch a fill that is one cell too large.
  EXPECT_NE(s.cell(kClientRow + 0, 1).bg, 0x123456u);
  EXPECT_NE(s.cell(kClientRow + 3, 1).bg, 0x123456u);
  EXPECT_NE(s.cell(kClientRow + 1, 5).bg, 0x123456u);
  EXPECT_EQ(s.cell(kClientRow + 26, 0).bg, 0xFF0000u);
}

TEST(DrawingClip, TextStaysInsideTheClient) {
  // The window stays at its shell position, 61 by 17 cells, so there are other cells around the
  // client that stray text could reach.
  Session s(test_main);
  kv::display::Screen before = s.screen();
  run(s, [](HWND client) {
    HPS hps = WinGetPS(client);
    GpiSetBackMix(hps, BM_OVERPAINT);
    GpiSetBackColor(hps, CLR_RED);
    // 17 * 16 = 272 is the client's upper edge, and 4 more is the baseline of a row -1.
    POINTL above{0, 17 * 16 + 4};  // the row above the client
    GpiCharStringAt(hps, &above, 3, const_cast<PCH>("xyz"));
    // x 480 is column 60, the last of 61, so 'p' fits and 'q' falls in column 61, outside.
    POINTL right{60 * 8, 4};  // the last column and one beyond
    GpiCharStringAt(hps, &right, 2, const_cast<PCH>("pq"));
    WinReleasePS(hps);
  });
  kv::display::Screen after = s.screen();
  int changed = 0;
  // The whole screen is compared, so a mark on the frame or on the desktop would count too.
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  EXPECT_EQ(changed, 1);  // only 'p' in the client's bottom-right cell
}

TEST(Fonts, InventoryHoldsTheFiveFacesAtTheDeviceResolution) {
  Session s(test_main);
  run(s, [](HWND client) {
    HPS hps = WinGetPS(client);
    LONG res[2] = {};
    // Two capabilities in a row are read: res[0] is the vertical font resolution, res[1] the
    // horizontal one.
    DevQueryCaps(GpiQueryDevice(hps), CAPS_VERTICAL_FONT_RES, 2, res);
    EXPECT_GT(res[0], 0);
    EXPECT_EQ(res[0], res[1]);
    for (const char *face : {"System Proportional", "System Monospaced", "Courier", "Helv", "Tms Rmn"}) {
      LONG n = 0;
      // With room for no fonts the call returns how many it left out, which is the number there
      // are. The second call has room for them all and so returns 0, with n the number filled in.
      LONG count = GpiQueryFonts(hps, QF_PUBLIC, face, &n, sizeof(FONTMETRICS), nullptr);
      EXPECT_GT(count, 0) << face;
      std::vector<FONTMETRICS> fm(static_cast<size_t>(count));
      n = count;
      EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, face, &n, sizeof(FONTMETRICS), fm.data()), 0);
      EXPECT_EQ(n, count);
      for (const auto &m : fm) {
        EXPECT_STREQ(m.szFacename, face);
        EXPECT_EQ(m.sXDeviceRes, res[1]);
        EXPECT_EQ(m.sYDeviceRes, res[0]);
        EXPECT_EQ(m.fsDefn & FM_DEFN_OUTLINE, 0);
        // A match number of zero in FATTRS means "choose by attributes", so a font that is to be
        // picked by its number needs another value.
        EXPECT_NE(m.lMatch, 0);
      }
      if (std::strcmp(face, "System Monospaced") == 0) {
        bool ten = false;
        // Nominal sizes are in tenths of a point: 100 is 10 point.
        for (const auto &m : fm) ten |= m.sNominalPointSize == 100;
        EXPECT_TRUE(ten);
        FATTRS fat{};
        fat.usRecordLength = sizeof fat;
        fat.lMatch = fm[0].lMatch;
        std::strcpy(fat.szFacename, face);
        EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fat), FONT_MATCH);
        EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fat), GPI_ERROR);  // the id is taken
        EXPECT_TRUE(GpiSetCharSet(hps, 1));
        FONTMETRICS m{};
        EXPECT_TRUE(GpiQueryFontMetrics(hps, sizeof m, &m));
        // These three measures are the ones draw() builds on: 8 per column, 16 per row and a
        // baseline 4 above the cell's lower edge.
        EXPECT_EQ(m.lAveCharWidth, 8);
        EXPECT_EQ(m.lMaxBaselineExt, 16);
        EXPECT_EQ(m.lMaxDescender, 4);
        EXPECT_TRUE(GpiSetCharSet(hps, LCID_DEFAULT));
        EXPECT_TRUE(GpiDeleteSetId(hps, 1));
        // The id was accepted before GpiDeleteSetId, so the refusal shows that the deletion took
        // effect.
        EXPECT_FALSE(GpiSetCharSet(hps, 1));
      }
    }
    LONG none = 0;
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, "Nothing", &none, sizeof(FONTMETRICS), nullptr), 0);
    WinReleasePS(hps);
  });
}

TEST(Fonts, ReplacedInventory) {
  FONTMETRICS outline = kv::headless::bitmap_font("Courier", 10, 5);
  outline.fsDefn = FM_DEFN_OUTLINE;
  kv::headless::replace_fonts({outline, kv::headless::bitmap_font("Helv", 12, 6)});
  Session s(test_main);
  run(s, [](HWND client) {
    HPS hps = WinGetPS(client);
    LONG n = 0;
    // The given fonts replace the usual ones rather than joining them. An outline font is still
    // counted by its face name.
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, "System Monospaced", &n, sizeof(FONTMETRICS), nullptr), 0);
    EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, "Courier", &n, sizeof(FONTMETRICS), nullptr), 1);
    WinReleasePS(hps);
  });
}

TEST(Cursor, ShownAtItsCellMovedHiddenAndDestroyed) {
  Session s(test_main);
  s.key(Key::F10, kv::display::kAlt);
  auto at = [&](int row, int col, ULONG fs) {
    // The cursor is placed by its lower left corner, not by a baseline, so there is no + 4 here:
    // row 3 gives y 432 - 64 = 368.
    run(s, [=](HWND client) { WinCreateCursor(client, col * 8, 432 - (row + 1) * 16, 8, 16, fs, nullptr); });
  };
  at(3, 7, CURSOR_FRAME);
  EXPECT_FALSE(s.cursor().visible);  // created hidden
  run(s, [](HWND client) { WinShowCursor(client, TRUE); });
  auto c = s.cursor();
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, kClientRow + 3);
  EXPECT_EQ(c.col, 7);
  // CURSOR_SETPOS moves the existing cursor and keeps it shown, with no second WinShowCursor. Row
  // 24 is y 32.
  at(24, 0, CURSOR_SETPOS);
  c = s.cursor();
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, kClientRow + 24);
  EXPECT_EQ(c.col, 0);
  run(s, [](HWND client) { WinShowCursor(client, FALSE); });
  EXPECT_FALSE(s.cursor().visible);
  run(s, [](HWND client) {
    // Shown again first, so that the invisible cursor at the end is due to its destruction and not
    // to the earlier hiding.
    WinShowCursor(client, TRUE);
    WinDestroyCursor(client);
    EXPECT_FALSE(WinCreateCursor(client, 0, 0, 0, 0, CURSOR_SETPOS, nullptr));  // nothing to move
  });
  EXPECT_FALSE(s.cursor().visible);
}

TEST(Cursor, HiddenUnderAPullDown) {
  Session s(test_main);
  s.key(Key::F10, kv::display::kAlt);
  run(s, [](HWND client) {
    // Screen row 3, column 2 lies below the File entry of the action bar, where its pull-down
    // opens.
    WinCreateCursor(client, 2 * 8, 432 - 2 * 16, 8, 16, CURSOR_FRAME, nullptr);  // row 1, col 2
    WinShowCursor(client, TRUE);
  });
  EXPECT_TRUE(s.cursor().visible);
  s.key(Key::F10);
  s.key(Key::Down);
  EXPECT_FALSE(s.cursor().visible);
  // One Esc closes the pull-down, the next leaves the action bar.
  s.key(Key::Esc);
  s.key(Key::Esc);
  EXPECT_TRUE(s.cursor().visible);
}

// Released spaces are kept and handed out again: a new space must not carry
// anything of the one it reuses (colours and table, mixes, fonts, character
// set, position, saved states, the update-area clip).
TEST(Spaces, ASpaceAfterAReleasedOneStartsWithTheDefaults) {
  Session s(test_main);
  s.key(Key::F10, kv::display::kAlt);
  run(s, [](HWND client) {
    HPS used = WinGetPS(client);
    LONG table[] = {0x123456, 0x654321};
    // Consecutive entries from CLR_PINK on: pink becomes 0x123456 and the following index
    // 0x654321.
    EXPECT_TRUE(GpiCreateLogColorTable(used, 0, LCOLF_CONSECRGB, CLR_PINK, 2, table));
    // Never restored, so the space is released with a state still saved. GpiRestorePS with -1, the
    // latest saved state, must fail on the next space.
    GpiSavePS(used);
    GpiSetColor(used, CLR_RED);
    GpiSetBackColor(used, CLR_BLUE);
    GpiSetBackMix(used, BM_OVERPAINT);
    GpiSetMix(used, FM_OR);
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    std::strcpy(fat.szFacename, "Courier");
    EXPECT_EQ(GpiCreateLogFont(used, nullptr, 1, &fat), FONT_MATCH);
    // Font 1 is left both loaded and selected at the release. The later space may have neither.
    EXPECT_TRUE(GpiSetCharSet(used, 1));
    POINTL far{200, 100};
    GpiMove(used, &far);
    EXPECT_TRUE(WinReleasePS(used));

    // A paint space of a one-cell window is clipped to that cell.
    WinRegisterClass(0, "OneCell", WinDefWindowProc, 0, 0);
    // The window covers x 0 to 8 and y 0 to 16 of the client, its bottom left cell. Its paint
    // space is released after the first one and before the next WinGetPS, so either may be the one
    // handed out again.
    HWND cell = WinCreateWindow(client, "OneCell", "", WS_VISIBLE, 0, 0, 8, 16, client, HWND_TOP, 7, nullptr, nullptr);
    HPS paint = WinBeginPaint(cell, 0, nullptr);
    EXPECT_TRUE(WinEndPaint(paint));
    WinDestroyWindow(cell);

    HPS hps = WinGetPS(client);
    EXPECT_EQ(GpiQueryColor(hps), CLR_DEFAULT);
    EXPECT_EQ(GpiQueryBackColor(hps), CLR_DEFAULT);
    EXPECT_EQ(GpiQueryBackMix(hps), BM_LEAVEALONE);
    EXPECT_EQ(GpiQueryRGBColor(hps, 0, CLR_PINK), 0xFF00FF);  // not the loaded 0x123456
    EXPECT_EQ(GpiQueryCharSet(hps), LCID_DEFAULT);
    EXPECT_FALSE(GpiSetCharSet(hps, 1));                             // no font 1 here
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fat), FONT_MATCH);  // so the id is free
    POINTL pos{-1, -1};
    EXPECT_TRUE(GpiQueryCurrentPosition(hps, &pos));
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 0);
    EXPECT_FALSE(GpiRestorePS(hps, -1));  // nothing saved
    // Columns 1 and 2 of the bottom row. A clip left over from the one-cell window would cut off
    // both.
    RECTL wide{8, 0, 24, 16};             // outside the earlier update area
    EXPECT_TRUE(WinFillRect(hps, &wide, CLR_GREEN));
    EXPECT_TRUE(WinReleasePS(hps));
  });
  EXPECT_EQ(s.cell(kClientRow + 26, 1).bg, 0x00FF00u);
  EXPECT_EQ(s.cell(kClientRow + 26, 2).bg, 0x00FF00u);
}

// A colour table that cannot be loaded is refused, leaving the table as it was.
TEST(Spaces, ColourTableRefusesBadInput) {
  Session s(test_main);
  run(s, [](HWND client) {
    HPS hps = WinGetPS(client);
    LONG two[] = {0x111111, 0x222222};
    // The first pair alone would be valid and turn blue into 0x333333. The check on CLR_BLUE
    // therefore notices a table that is applied in part before its odd count is refused.
    LONG three[] = {CLR_BLUE, 0x333333, CLR_RED};
    struct Case {
      LONG format, start, count;
      PLONG table;
    };
    // In order: a negative count, entries promised without a table, a start whose second index
    // would overflow, half a pair, pairs without a table, and an unknown format, refused even with
    // nothing to load.
    const Case cases[] = {
        {LCOLF_CONSECRGB, CLR_BLUE, -1, two},
        {LCOLF_CONSECRGB, CLR_BLUE, 2, nullptr},
        {LCOLF_CONSECRGB, std::numeric_limits<LONG>::max(), 2, two},  // indexes past the largest
        {LCOLF_INDRGB, 0, 3, three},                                  // pairs only
        {LCOLF_INDRGB, 0, 2, nullptr},
        {99, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
      EXPECT_FALSE(GpiCreateLogColorTable(hps, 0, c.format, c.start, c.count, c.table)) << c.format << " " << c.count;
      EXPECT_EQ(GpiQueryRGBColor(hps, 0, CLR_BLUE), 0x0000FF);
    }
    // Nor does a refused table with LCOL_RESET drop the one loaded before.
    LONG loaded[] = {0x123456};
    ASSERT_TRUE(GpiCreateLogColorTable(hps, 0, LCOLF_CONSECRGB, CLR_BLUE, 1, loaded));
    // LCOL_RESET goes back to the default table before loading, so the input must be checked
    // before the reset: blue has to stay 0x123456, not return to 0x0000FF.
    for (const Case &c : cases) {
      EXPECT_FALSE(GpiCreateLogColorTable(hps, LCOL_RESET, c.format, c.start, c.count, c.table)) << c.format;
      EXPECT_EQ(GpiQueryRGBColor(hps, 0, CLR_BLUE), 0x123456) << c.format << " " << c.count;
    }
    WinReleasePS(hps);
  });
}

// Rectangles far larger than the window fill just the window's cells, at
// once (a walk over every cell they name would never end).
TEST_F(Drawing, FillRectOfHugeRectanglesCoversTheClient) {
  // The last rectangle is 2 * most wide, more than a LONG can hold, so its width can't be had by
  // subtracting its edges. The edges have to be cut to the window first.
  const LONG big = 1L << 30, huge = 1L << 40, most = std::numeric_limits<LONG>::max();
  const std::pair<RECTL, LONG> fills[] = {
      {RECTL{0, 0, big, big}, CLR_RED},
      {RECTL{-huge, -huge, huge, huge}, CLR_GREEN},
      {RECTL{-most, -most, most, most}, CLR_BLUE},
  };
  // Each fill has another colour, so one that did nothing would leave the colour before it and
  // fail.
  for (const auto &fill : fills) {
    const RECTL &rect = fill.first;
    const LONG colour = fill.second;
    run(s, [&](HWND client) {
      HPS hps = WinGetPS(client);
      RECTL r = rect;
      EXPECT_TRUE(WinFillRect(hps, &r, colour));
      WinReleasePS(hps);
    });
    std::uint32_t rgb = colour == CLR_RED ? 0xFF0000u : colour == CLR_GREEN ? 0x00FF00u : 0x0000FFu;
    // The four corner cells of the 80 by 27 client stand for the whole area.
    for (auto [row, col] : {std::pair{0, 0}, {26, 0}, {0, 79}, {26, 79}})
      EXPECT_EQ(s.cell(kClientRow + row, col).bg, rgb) << rect.xRight << " at " << row << "," << col;
    EXPECT_NE(s.cell(kClientRow - 1, 0).bg, rgb);  // the action bar above stays
  }
}
