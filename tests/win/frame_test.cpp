// Frame geometry and controls: the shell position, maximise and restore by
// keyboard and mouse, WM_SIZE and WM_PAINT, title and action bar drawing.
#include <gtest/gtest.h>

#include "test_program.h"

using kv::display::Key;
using kv::headless::Session;
using namespace wintest;

namespace {

// The cell of the frame's client at its top left, found from the client's
// own position.
struct ClientCells {
  int row, col, rows, cols;
};

ClientCells client_cells(Session &s) {
  ClientCells c{};
  run(s, [&](HWND client) {
    SWP swp;
    WinQueryWindowPos(client, &swp);
    POINTL pt{0, swp.cy};
    WinMapWindowPoints(client, HWND_DESKTOP, &pt, 1);
    c.col = static_cast<int>(pt.x / 8);
    c.row = static_cast<int>((464 - pt.y) / 16);
    c.rows = static_cast<int>(swp.cy / 16);
    c.cols = static_cast<int>(swp.cx / 8);
  });
  return c;
}

std::pair<ULONG, ULONG> last_size() {
  auto sizes = events_of(WM_SIZE);
  if (sizes.empty()) return {0, 0};
  return {sizes.back().b & 0xFFFF, sizes.back().b >> 16};
}

}  // namespace

TEST(Frame, ShellPositionGivesA61By17CellClient) {
  Session s(test_main);
  auto [cx, cy] = last_size();
  EXPECT_EQ(cx, 61u * 8);
  EXPECT_EQ(cy, 17u * 16);
  EXPECT_EQ(cx / 8, 61u);
  EXPECT_EQ(cy / 16 - 2, 15u);
  // Created, sized, focused, then painted once.
  auto ev = events();
  ASSERT_GE(ev.size(), 4u);
  EXPECT_EQ(ev[0].msg, ULONG(WM_CREATE));
  EXPECT_EQ(events_of(WM_PAINT).size(), 1u);
  ClientCells c = client_cells(s);
  EXPECT_EQ(c.rows, 17);
  EXPECT_EQ(c.cols, 61);
  // Title bar and action bar sit on the two rows above the client.
  std::string title = s.text(c.row - 2, c.col, c.cols);
  EXPECT_NE(title.find(kTitle), std::string::npos);
  EXPECT_EQ(s.text(c.row - 1, c.col, 24), " File  Form  Help       ");
  // The client was filled white by its WM_PAINT.
  EXPECT_EQ(s.cell(c.row, c.col).bg, 0xFFFFFFu);
}

TEST(Frame, AltF10MaximisesAndAltF5Restores) {
  Session s(test_main);
  clear_events();
  s.key(Key::F10, kv::display::kAlt);
  auto [cx, cy] = last_size();
  EXPECT_EQ(cx, 640u);
  EXPECT_EQ(cy, 432u);
  EXPECT_EQ(cx / 8, 80u);
  EXPECT_EQ(cy / 16 - 2, 25u);
  EXPECT_EQ(events_of(WM_PAINT).size(), 1u);
  EXPECT_NE(s.row_text(0).find(kTitle), std::string::npos);
  EXPECT_EQ(s.text(1, 0, 7), " File  ");
  ClientCells c = client_cells(s);
  EXPECT_EQ(c.row, 2);
  EXPECT_EQ(c.rows, 27);

  clear_events();
  s.key(Key::F5, kv::display::kAlt);
  auto [rx, ry] = last_size();
  EXPECT_EQ(rx, 61u * 8);
  EXPECT_EQ(ry, 17u * 16);
  EXPECT_EQ(events_of(WM_PAINT).size(), 1u);
}

TEST(Frame, MaximiseButtonAtTheUpperRightCornerWorksWithTheMouse) {
  Session s(test_main);
  ClientCells c = client_cells(s);
  int title_row = c.row - 2, right = c.col + c.cols - 1;
  clear_events();
  s.click(title_row, right);
  EXPECT_EQ(last_size().first, 640u);
  // Maximised, the same corner holds the restore button.
  s.click(0, 79);
  EXPECT_EQ(last_size().first, 61u * 8);
}

TEST(Frame, MinimiseShowsAnIconThatRestores) {
  Session s(test_main);
  ClientCells c = client_cells(s);
  clear_events();
  s.click(c.row - 2, c.col + c.cols - 4);  // the minimise button
  EXPECT_EQ(s.text(28, 1, 13), " Test Window ");
  EXPECT_TRUE(events_of(WM_SIZE).empty());
  EXPECT_TRUE(events_of(WM_PAINT).empty());
  s.click(28, 3);
  EXPECT_EQ(events_of(WM_PAINT).size(), 1u);
  EXPECT_NE(s.text(c.row - 2, c.col, c.cols).find(kTitle), std::string::npos);
}

TEST(Frame, SystemMenuByMouseAndKeyboard) {
  Session s(test_main);
  ClientCells c = client_cells(s);
  s.click(c.row - 2, c.col + 1);  // the system menu button
  int row = -1;
  for (int r = c.row; r < c.row + 10 && row < 0; ++r)
    if (s.row_text(r).find("Maximize") != std::string::npos) row = r;
  ASSERT_GE(row, 0);
  EXPECT_NE(s.row_text(row).find("Alt+F10"), std::string::npos);
  clear_events();
  s.click(row, static_cast<int>(s.row_text(row).find("Maximize")));
  EXPECT_EQ(last_size().first, 640u);
  s.key(Key::Space, kv::display::kAlt);
  s.chr('r');  // ~Restore
  EXPECT_EQ(last_size().first, 61u * 8);
}

TEST(Frame, ProgramEndsThroughTheSystemMenuClose) {
  Session s(test_main);
  s.key(Key::F4, kv::display::kAlt);
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 7);
}

TEST(Frame, SessionEndingWhileTheProgramRunsDoesNotHang) {
  auto s = std::make_unique<Session>(test_main);
  EXPECT_FALSE(s->ended());
  s.reset();
  SUCCEED();
}
