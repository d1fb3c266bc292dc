// A dialog from the program's template: WM_INITDLG with the create
// parameters, an entry field with a text limit, an automatic radio group,
// the default button, Esc, Tab order, the mouse, and the saved cells.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "test_program.h"

using kv::display::Key;
using kv::headless::Session;
using namespace wintest;

namespace {

std::mutex g_mutex;
std::vector<std::string> g_log;
std::string g_entry;
PVOID g_params = nullptr;
std::atomic<bool> g_limit3{false};

void note(std::string s) {
  std::lock_guard lock(g_mutex);
  g_log.push_back(std::move(s));
}

std::vector<std::string> log_lines() {
  std::lock_guard lock(g_mutex);
  return g_log;
}

MRESULT EXPENTRY DirDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      g_params = PVOIDFROMMP(mp2);
      note("init");
      if (g_limit3) {
        WinSendDlgItemMsg(hwnd, 206, EM_SETTEXTLIMIT, MPFROMSHORT(3), nullptr);
        WinSetDlgItemText(hwnd, 206, "abcdef");
      }
      return MRFROMLONG(FALSE);
    case WM_CONTROL:
      if (SHORT2FROMMP(mp1) == BN_CLICKED) note("clicked " + std::to_string(SHORT1FROMMP(mp1)));
      return nullptr;
    case WM_COMMAND:
      note("command " + std::to_string(SHORT1FROMMP(mp1)) + " from " + std::to_string(SHORT1FROMMP(mp2)));
      if (SHORT1FROMMP(mp1) == 207) {
        char buf[64];
        WinQueryDlgItemText(hwnd, 206, sizeof buf, buf);
        std::lock_guard lock(g_mutex);
        g_entry = buf;
      }
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_DESTROY:
      note("destroy");
      return nullptr;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

struct Dialogs : ::testing::Test {
  Session s{test_main};
  std::atomic<ULONG> result{0};
  int params = 42;
  kv::display::Screen before{};
  void SetUp() override {
    s.key(Key::F10, kv::display::kAlt);
    before = s.screen();
    clear_events();
    run(s, [this](HWND client) {
      HWND dlg = WinLoadDlg(HWND_DESKTOP, client, DirDlgProc, 0, 2, &params);
      result = WinProcessDlg(dlg);
      WinDestroyWindow(dlg);
    });
  }
  const kv::headless::DialogItemInfo* item(ULONG id) {
    static kv::headless::DialogItemInfo found;
    auto d = s.dialog();
    if (!d) return nullptr;
    for (const auto& i : d->items)
      if (i.id == id) return &(found = i);
    return nullptr;
  }
  bool checked(ULONG id) { return item(id) && item(id)->checked; }
  bool focused(ULONG id) { return item(id) && item(id)->focused; }
};

}  // namespace

TEST_F(Dialogs, OpensWithItsTitleItemsAndCreateParams) {
  auto d = s.dialog();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->title, "Directory/Path");
  EXPECT_EQ(d->width, 50);
  EXPECT_EQ(d->height, 12);
  EXPECT_EQ(g_params, &params);
  EXPECT_EQ(log_lines().front(), "init");
  EXPECT_TRUE(focused(202));  // the first tab stop
  EXPECT_NE(s.row_text(d->row + 1).find("Directory/Path"), std::string::npos);
}

TEST_F(Dialogs, EntryFieldKeepsToItsLimitAndEnterPressesTheDefaultButton) {
  ASSERT_TRUE(s.fill_entry(206, "ABCDEFGHIJK"));
  EXPECT_EQ(item(206)->text, "ABCDEFGH");
  auto c = s.cursor();
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, item(206)->row);
  EXPECT_EQ(c.col, item(206)->col + 8);
  s.key(Key::Enter);
  EXPECT_EQ(result.load(), 207u);
  EXPECT_EQ(g_entry, "ABCDEFGH");
  auto lines = log_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "command 207 from 1"), lines.end());  // CMDSRC_PUSHBUTTON
  EXPECT_EQ(lines.back(), "destroy");
  // The cells under the dialog are back and the client was not repainted.
  EXPECT_EQ(s.screen(), before);
  EXPECT_TRUE(events_of(WM_PAINT).empty());
  EXPECT_EQ(events_of(WM_SETFOCUS).back().b, ULONG(TRUE));
}

TEST_F(Dialogs, EntryEditingKeys) {
  s.click_item(206);
  s.type("abcd");
  s.key(Key::Left);
  s.key(Key::Left);
  s.key(Key::Backspace);  // ab|cd -> a|cd
  s.chr('X');             // aX|cd
  s.key(Key::Delete);     // aX|d
  s.key(Key::Home);
  s.chr('-');
  EXPECT_EQ(item(206)->text, "-aXd");
}

TEST_F(Dialogs, RadioGroupByMouseArrowsAndSpace) {
  s.click_item(203);
  EXPECT_TRUE(checked(203));
  EXPECT_FALSE(checked(202));
  s.key(Key::Down);
  EXPECT_TRUE(checked(204));
  EXPECT_FALSE(checked(203));
  s.key(Key::Down);  // wraps within the group
  EXPECT_TRUE(checked(202));
  s.key(Key::Up);
  EXPECT_TRUE(checked(204));
  auto lines = log_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "clicked 203"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "clicked 204"), lines.end());
  // Tab leaves the group; Shift+Tab comes back to its checked button.
  s.key(Key::Tab);
  EXPECT_TRUE(focused(206));
  s.key(Key::BackTab);
  EXPECT_TRUE(focused(204));
  s.key(Key::Tab);
  s.key(Key::Tab);
  EXPECT_TRUE(focused(207));
  s.key(Key::Tab);
  EXPECT_TRUE(focused(DID_CANCEL));
  s.key(Key::Space);
  EXPECT_EQ(result.load(), ULONG(DID_CANCEL));
}

TEST_F(Dialogs, MnemonicChecksARadioButton) {
  s.chr('c');
  EXPECT_TRUE(checked(204));
  EXPECT_TRUE(focused(204));
}

TEST_F(Dialogs, EscCancels) {
  s.type("zz");
  s.key(Key::Esc);
  EXPECT_EQ(result.load(), ULONG(DID_CANCEL));
  EXPECT_EQ(s.screen(), before);
}

TEST_F(Dialogs, CancelButtonWithTheMouse) {
  s.click(0, 0);  // outside: ignored while the dialog is up
  EXPECT_TRUE(s.dialog());
  s.click_item(DID_CANCEL);
  EXPECT_EQ(result.load(), ULONG(DID_CANCEL));
  EXPECT_FALSE(s.dialog());
}

struct DialogsWithLimit : Dialogs {
  DialogsWithLimit() { g_limit3 = true; }
  ~DialogsWithLimit() override { g_limit3 = false; }
};

TEST_F(DialogsWithLimit, TextLimitMessageAndItemText) {
  // WM_INITDLG set the limit to 3 and then the text "abcdef".
  EXPECT_EQ(item(206)->text, "abc");
  s.click_item(206);
  s.key(Key::End);
  s.chr('d');
  EXPECT_EQ(item(206)->text, "abc");
  s.key(Key::Enter);
  EXPECT_EQ(g_entry, "abc");
}
