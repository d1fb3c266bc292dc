// The action bar and its pull-downs by keyboard and mouse, accelerators,
// and the cells under a pull-down coming back without a repaint.
#include <gtest/gtest.h>

#include "test_program.h"

using kv::display::Key;
using kv::headless::Session;
using namespace wintest;

namespace {

constexpr unsigned kAlt = kv::display::kAlt, kCtrl = kv::display::kCtrl, kShift = kv::display::kShift;

std::vector<ULONG> commands() {
  std::vector<ULONG> ids;
  for (const Event &e : events_of(WM_COMMAND)) ids.push_back(e.a & 0xFFFF);
  return ids;
}

ULONG last_source() {
  auto c = events_of(WM_COMMAND);
  return c.empty() ? 0 : (c.back().b & 0xFFFF);
}

struct Maximised : ::testing::Test {
  Session s{test_main};
  void SetUp() override {
    s.key(Key::F10, kAlt);  // frame at the full desktop: action bar on row 1
    clear_events();
  }
};

}  // namespace

TEST_F(Maximised, F10ArrowsAndEnterChooseAnItem) {
  kv::display::Screen before = s.screen();
  s.key(Key::F10);
  EXPECT_EQ(s.cell(1, 1).bg, 0x000080u);  // "File" highlighted
  s.key(Key::Down);                       // opens the pull-down
  EXPECT_NE(s.row_text(3).find("Open"), std::string::npos);
  EXPECT_NE(s.row_text(3).find("Ctrl+O"), std::string::npos);
  s.key(Key::Down);  // skips the separator
  s.key(Key::Enter);
  EXPECT_EQ(commands(), std::vector<ULONG>{102});
  EXPECT_EQ(last_source(), ULONG(CMDSRC_MENU));
  EXPECT_EQ(s.screen(), before);  // saved bits back, action bar plain again
  EXPECT_TRUE(events_of(WM_PAINT).empty());
}

TEST_F(Maximised, ArrowsMoveAlongTheBarAndEscLeaves) {
  s.key(Key::F10);
  s.key(Key::Right);
  s.key(Key::Enter);  // opens Form
  EXPECT_NE(s.row_text(3).find("Create"), std::string::npos);
  s.key(Key::Right);  // Help, opened at once
  EXPECT_NE(s.row_text(3).find("Help"), std::string::npos);
  EXPECT_EQ(s.row_text(3).find("Create"), std::string::npos);
  s.key(Key::Esc);  // closes the pull-down, the bar stays selected
  EXPECT_EQ(s.row_text(3).find("Help"), std::string::npos);
  s.key(Key::Esc);
  s.chr('x');  // menu mode is over: the client gets the key
  EXPECT_TRUE(commands().empty());
  ASSERT_EQ(events_of(WM_CHAR).size(), 1u);
}

TEST_F(Maximised, AltMnemonicOpensASubmenuAndALetterChooses) {
  s.chr('o', kAlt);  // F~orm
  EXPECT_NE(s.row_text(3).find("Create"), std::string::npos);
  s.chr('f');  // ~Field...
  EXPECT_EQ(commands(), std::vector<ULONG>{112});
}

// The letter after '~' stands out in the action bar and the pull-down,
// except on the selected entry or item.
TEST_F(Maximised, MnemonicLettersStandOutUnlessSelected) {
  EXPECT_EQ(s.text(1, 1, 4), "File");
  EXPECT_NE(s.cell(1, 1).fg, s.cell(1, 2).fg);  // ~File
  EXPECT_EQ(s.text(1, 7, 4), "Form");
  EXPECT_NE(s.cell(1, 8).fg, s.cell(1, 7).fg);  // F~orm
  EXPECT_EQ(s.cell(1, 7).fg, s.cell(1, 9).fg);
  s.key(Key::F10);
  EXPECT_EQ(s.cell(1, 1).fg, s.cell(1, 2).fg);  // File selected
  EXPECT_NE(s.cell(1, 8).fg, s.cell(1, 7).fg);
  s.key(Key::Down);
  EXPECT_EQ(s.text(3, 2, 4), "Open");
  EXPECT_EQ(s.cell(3, 2).fg, s.cell(3, 3).fg);  // selected
  EXPECT_EQ(s.text(5, 2, 4), "Exit");
  EXPECT_NE(s.cell(5, 3).fg, s.cell(5, 2).fg);  // E~xit
  EXPECT_EQ(s.cell(5, 2).fg, s.cell(5, 4).fg);
}

TEST_F(Maximised, AltAloneEntersTheActionBar) {
  s.key(Key::Alt);
  s.key(Key::Enter);
  s.key(Key::Enter);
  EXPECT_EQ(commands(), std::vector<ULONG>{101});
}

TEST_F(Maximised, MouseOpensAPullDownAndChoosesAnItem) {
  s.click(1, 14);  // "Help" on the bar
  EXPECT_NE(s.row_text(3).find("Ctrl+H"), std::string::npos);
  int col = static_cast<int>(s.row_text(3).find("Help"));
  s.click(3, col);
  EXPECT_EQ(commands(), std::vector<ULONG>{121});
  EXPECT_EQ(events_of(WM_COMMAND).back().b >> 16, ULONG(TRUE));  // by the pointer
}

TEST_F(Maximised, AClickOutsideClosesThePullDownAndIsDropped) {
  kv::display::Screen before = s.screen();
  s.click(1, 1);
  s.click(20, 40);
  EXPECT_EQ(s.screen(), before);
  EXPECT_TRUE(events_of(WM_BUTTON1DOWN).empty());
  s.click(20, 40);
  EXPECT_EQ(events_of(WM_BUTTON1DOWN).size(), 1u);
}

TEST_F(Maximised, AcceleratorsTurnKeysIntoCommands) {
  struct Case {
    Key key;
    char ch;
    unsigned mods;
    ULONG id;
  } cases[] = {
      {Key::None, 'o', kCtrl, 101}, {Key::None, 'O', kCtrl | kShift, 101},  // either case
      {Key::None, 'p', kCtrl, 111}, {Key::None, 'P', kCtrl, 111},           // the first entry wins
      {Key::None, '4', kAlt, 112},  {Key::F3, 0, kShift, 121},
  };
  for (const Case &c : cases) {
    clear_events();
    if (c.key == Key::None) s.chr(c.ch, c.mods);
    else s.key(c.key, c.mods);
    EXPECT_EQ(commands(), std::vector<ULONG>{c.id}) << c.ch;
    EXPECT_EQ(last_source(), ULONG(CMDSRC_ACCELERATOR));
    EXPECT_TRUE(events_of(WM_CHAR).empty());
  }
  clear_events();
  s.key(Key::F3);  // without Shift: a plain key for the client
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(events_of(WM_CHAR).size(), 1u);
}

TEST_F(Maximised, KeysReachTheClientWithFlagsCharacterAndVirtualKey) {
  s.chr('a');
  s.key(Key::Enter);
  s.key(Key::F1, kCtrl);
  auto ev = events_of(WM_CHAR);
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_TRUE(ev[0].a & KC_CHAR);
  EXPECT_EQ((ev[0].a >> 16) & 0xFF, 1u);  // repeat count
  EXPECT_EQ(ev[0].b & 0xFFFF, ULONG('a'));
  EXPECT_TRUE(ev[1].a & KC_VIRTUALKEY);
  EXPECT_EQ(ev[1].b >> 16, ULONG(VK_NEWLINE));
  EXPECT_TRUE((ev[2].a & KC_CTRL) && (ev[2].a & KC_VIRTUALKEY));
  EXPECT_EQ(ev[2].b >> 16, ULONG(VK_F1));
}
