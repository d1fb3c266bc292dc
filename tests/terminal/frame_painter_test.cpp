// The painter writes only what changed, in as few runs as is sensible.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../platform/display/terminal/frame_painter.h"

namespace kv::display::terminal {
namespace {

// Keeps a picture of the terminal as the painter leaves it, and a log of
// the calls, so that tests see both the result and its cost.
class RecordingSink : public PaintSink {
 public:
  // The starting glyph and colours occur in none of the test screens, so a cell the painter never
  // wrote fails the comparison.
  struct Shown {
    std::string glyph = "?";
    std::uint32_t fg = 0xDEAD;
    std::uint32_t bg = 0xDEAD;
  };
  // Row by row, with the same index as Screen: row * kColumns + column.
  std::vector<Shown> cells = std::vector<Shown>(kColumns * kRows);
  // Holds clears, moves and writes. Colour changes are left out and cursor calls are counted
  // apart, so the expected logs stay short.
  std::vector<std::string> log;
  bool cursor_visible = false;
  int cursor_row = -1, cursor_col = -1;

  void clear() override {
    log.push_back("clear");
    // Cleared cells get background 0, not the 0x008080 of blank_screen, so a clear alone does not
    // pass for a painted blank.
    for (auto &c : cells) c = Shown{" ", 0, 0};
  }
  void move_to(int row, int col) override {
    log.push_back("move " + std::to_string(row) + "," + std::to_string(col));
    row_ = row;
    col_ = col;
  }
  void set_colours(std::uint32_t fg, std::uint32_t bg) override {
    fg_ = fg;
    bg_ = bg;
  }
  void write(std::string_view utf8) override {
    log.push_back("write " + std::string(utf8));
    // One cell per character: ASCII or one multi-byte sequence.
    for (std::size_t i = 0; i < utf8.size();) {
      // The lead byte tells the length of the sequence: U+2554 is E2 95 94, so 0xE2 gives 3 bytes
      // for one cell.
      std::size_t n = 1;
      const auto lead = static_cast<unsigned char>(utf8[i]);
      if (lead >= 0xF0) n = 4;
      else if (lead >= 0xE0) n = 3;
      else if (lead >= 0xC0) n = 2;
      // Nothing wraps here, so a run that goes past the end of its row fails instead of spilling
      // into the next one.
      ASSERT_LT(col_, kColumns);
      cells[row_ * kColumns + col_] = Shown{std::string(utf8.substr(i, n)), fg_, bg_};
      ++col_;
      i += n;
    }
  }
  int cursor_calls = 0;
  void show_cursor(bool visible, int row, int col) override {
    ++cursor_calls;
    cursor_visible = visible;
    // Hiding keeps the last position, since the row and column mean something just for a visible
    // cursor.
    if (visible) {
      cursor_row = row;
      cursor_col = col;
    }
  }

  int moves() const {
    int n = 0;
    // rfind with position 0 tests for a prefix. Each run begins with one move, so this count is
    // the number of runs.
    for (const auto &entry : log) n += entry.rfind("move", 0) == 0;
    return n;
  }

 private:
  int row_ = 0, col_ = 0;
  std::uint32_t fg_ = 0, bg_ = 0;
};

Screen blank_screen() {
  Screen screen;
  for (auto &cell : screen) cell = Cell{' ', 0x000000, 0x008080};
  return screen;
}

// Compares glyph and both colours of every cell. The character is taken as a single byte, so this
// suits screens of plain ASCII; the box characters are checked in their own test.
void expect_shows(const RecordingSink &sink, const Screen &screen) {
  for (int i = 0; i < kColumns * kRows; ++i) {
    const Cell &cell = screen[i];
    const auto &shown = sink.cells[i];
    const std::string expected = cell.ch == ' ' ? " " : std::string(1, static_cast<char>(cell.ch));
    ASSERT_EQ(shown.glyph, expected) << "cell " << i / kColumns << "," << i % kColumns;
    ASSERT_EQ(shown.fg, cell.fg) << "cell " << i / kColumns << "," << i % kColumns;
    ASSERT_EQ(shown.bg, cell.bg) << "cell " << i / kColumns << "," << i % kColumns;
  }
}

TEST(FramePainter, FirstPaintClearsAndWritesEveryCell) {
  FramePainter painter;
  RecordingSink sink;
  Screen screen = blank_screen();
  screen[5 * kColumns + 10].ch = 'K';
  // This cell has other colours than the rest of its row, yet the row must still take a single
  // move: a colour change does not start a new run.
  screen[28 * kColumns + 79] = Cell{'z', 0xFFFFFF, 0x000000};
  painter.paint(screen, Cursor{true, 3, 4}, sink);
  EXPECT_EQ(sink.log.front(), "clear");
  EXPECT_EQ(sink.moves(), kRows);  // one run per row
  expect_shows(sink, screen);
  EXPECT_TRUE(sink.cursor_visible);
  EXPECT_EQ(sink.cursor_row, 3);
  EXPECT_EQ(sink.cursor_col, 4);
}

TEST(FramePainter, UnchangedFrameWritesNothing) {
  FramePainter painter;
  RecordingSink sink;
  const Screen screen = blank_screen();
  painter.paint(screen, Cursor{true, 4, 4}, sink);
  // The first paint is forgotten here, so what is counted below belongs to the second one.
  sink.log.clear();
  sink.cursor_calls = 0;
  painter.paint(screen, Cursor{true, 4, 4}, sink);
  EXPECT_TRUE(sink.log.empty());
  EXPECT_EQ(sink.cursor_calls, 0);
  // A cursor that moved over an unchanged screen moves alone.
  painter.paint(screen, Cursor{true, 5, 6}, sink);
  EXPECT_TRUE(sink.log.empty());
  EXPECT_EQ(sink.cursor_calls, 1);
  EXPECT_EQ(sink.cursor_row, 5);
  EXPECT_EQ(sink.cursor_col, 6);
}

TEST(FramePainter, WritesOnlyChangedCellsAndBridgesShortGaps) {
  FramePainter painter;
  RecordingSink sink;
  Screen screen = blank_screen();
  painter.paint(screen, Cursor{}, sink);
  sink.log.clear();

  // Row 2: cells 10 and 12 change (a gap of one is bridged), and cell 40
  // far away starts a run of its own. Row 7 changes its colour only.
  screen[2 * kColumns + 10].ch = 'a';
  screen[2 * kColumns + 12].ch = 'b';
  screen[2 * kColumns + 40].ch = 'c';
  screen[7 * kColumns + 0].bg = 0xFFFFFF;
  painter.paint(screen, Cursor{}, sink);
  // Cell 11 has not changed but is written as the blank between a and b, which saves a move. The
  // last entry ends in two blanks: the log's separator and the blank glyph of cell 7,0 in its new
  // colour.
  const std::vector<std::string> expected = {"move 2,10", "write a b", "move 2,40", "write c", "move 7,0", "write  "};
  EXPECT_EQ(sink.log, expected);
  expect_shows(sink, screen);
}

TEST(FramePainter, BoxCharactersAreWrittenAsUnicode) {
  FramePainter painter;
  RecordingSink sink;
  Screen screen = blank_screen();
  painter.paint(screen, Cursor{}, sink);
  sink.log.clear();
  // 0xC9, 0xCD and 0xBB are the double-line corner, bar and corner of code page 437, which Unicode
  // has at U+2554, U+2550 and U+2557.
  screen[0].ch = 0xC9;
  screen[1].ch = 0xCD;
  screen[2].ch = 0xBB;
  painter.paint(screen, Cursor{}, sink);
  // One move and one write: three neighbouring cells make a single run, though each takes three
  // bytes in UTF-8.
  ASSERT_EQ(sink.log.size(), 2u);
  EXPECT_EQ(sink.log[1], "write \u2554\u2550\u2557");
  EXPECT_EQ(sink.cells[1].glyph, "\u2550");
}

TEST(FramePainter, InvalidateRepaintsEverythingAfterResize) {
  FramePainter painter;
  RecordingSink sink;
  Screen screen = blank_screen();
  screen[100].ch = 'Q';
  painter.paint(screen, Cursor{}, sink);
  // A resized terminal lost its contents.
  for (auto &c : sink.cells) c = RecordingSink::Shown{};
  sink.log.clear();
  // The screen equals the last one painted, so without this call the painter would find no
  // difference and write nothing to the emptied terminal.
  painter.invalidate();
  painter.paint(screen, Cursor{}, sink);
  EXPECT_EQ(sink.log.front(), "clear");
  expect_shows(sink, screen);
}

TEST(FramePainter, CursorFollowsAndHidesOutsideTheDesktop) {
  FramePainter painter;
  RecordingSink sink;
  const Screen screen = blank_screen();
  painter.paint(screen, Cursor{true, 1, 1}, sink);
  painter.paint(screen, Cursor{true, 28, 79}, sink);
  EXPECT_TRUE(sink.cursor_visible);
  EXPECT_EQ(sink.cursor_row, 28);
  EXPECT_EQ(sink.cursor_col, 79);
  // The cursor is asked to be visible, but row 29 is one below the last row, 28, so it has to be
  // hidden.
  painter.paint(screen, Cursor{true, 29, 0}, sink);
  EXPECT_FALSE(sink.cursor_visible);
  painter.paint(screen, Cursor{false, 2, 2}, sink);
  EXPECT_FALSE(sink.cursor_visible);
}

}  // namespace
}  // namespace kv::display::terminal
