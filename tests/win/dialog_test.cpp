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
        WinSendDlgItemMsg(hwnd, 203, BM_SETCHECK, MPFROMSHORT(1), nullptr);
        note("b checked " + std::to_string(LONGFROMMR(WinSendDlgItemMsg(hwnd, 203, BM_QUERYCHECK, nullptr, nullptr))));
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
    case WM_DESTROY: note("destroy"); return nullptr;
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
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
  const kv::headless::DialogItemInfo *item(ULONG id) {
    static kv::headless::DialogItemInfo found;
    auto d = s.dialog();
    if (!d) return nullptr;
    for (const auto &i : d->items)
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
  // The controls are drawn: the static text, the radio buttons, the buttons.
  const auto *label = item(205);
  ASSERT_TRUE(label);
  EXPECT_EQ(s.text(label->row, label->col, 10), "Path/File:");
  EXPECT_EQ(s.text(item(202)->row, item(202)->col, 6), "( ) a:");
  EXPECT_EQ(s.text(item(207)->row, item(207)->col, item(207)->width), "[ Open ]");
  EXPECT_EQ(s.cell(item(206)->row, item(206)->col).bg, 0xFFFFFFu);  // the entry field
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

TEST_F(Dialogs, MnemonicLetterStandsOutUnlessFocused) {
  ASSERT_TRUE(focused(202));
  for (ULONG id : {202u, 203u}) {
    auto *i = item(id);
    ASSERT_TRUE(i);
    int row = i->row, col = i->col + 4;  // after "( ) "
    EXPECT_EQ(s.text(row, col, 2), id == 202 ? "a:" : "b:");
    if (id == 202) EXPECT_EQ(s.cell(row, col).fg, s.cell(row, col + 1).fg) << id;
    else EXPECT_NE(s.cell(row, col).fg, s.cell(row, col + 1).fg) << id;
  }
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

TEST_F(DialogsWithLimit, TextLimitSetCheckAndItemText) {
  // WM_INITDLG set the limit to 3, then the text "abcdef", and checked b:.
  EXPECT_EQ(item(206)->text, "abc");
  EXPECT_TRUE(checked(203));
  EXPECT_EQ(log_lines().back(), "b checked 1");
  EXPECT_TRUE(focused(203));  // the group is entered at its checked button
  s.click_item(206);
  s.key(Key::End);
  s.chr('d');
  EXPECT_EQ(item(206)->text, "abc");
  s.key(Key::Enter);
  EXPECT_EQ(g_entry, "abc");
}

namespace {

MRESULT EXPENTRY EndsAtOnceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    if (*static_cast<int *>(PVOIDFROMMP(mp2)) == 1) WinDismissDlg(hwnd, 77);
    else WinDestroyWindow(hwnd);
    return MRFROMLONG(TRUE);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Draws into the dialog's owner, under the dialog, when b: is clicked.
MRESULT EXPENTRY DrawsUnderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CONTROL && SHORT1FROMMP(mp1) == 203) {
    HPS hps = WinGetPS(WinQueryWindow(hwnd, QW_OWNER));
    POINTL pt{40 * 8, 432 + 4 - 13 * 16};  // client row 12, column 40: under the dialog
    GpiCharStringAt(hps, &pt, 5, const_cast<PCH>("under"));
    WinReleasePS(hps);
    return nullptr;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

TEST(DialogSetup, DismissedOrDestroyedDuringInit) {
  Session s(test_main);
  std::atomic<ULONG> dismissed{0}, destroyed{0};
  std::atomic<bool> loaded_null{false};
  run(s, [&](HWND client) {
    int one = 1, two = 2;
    HWND d = WinLoadDlg(HWND_DESKTOP, client, EndsAtOnceProc, 0, 2, &one);
    dismissed = WinProcessDlg(d);
    WinDestroyWindow(d);
    HWND gone = WinLoadDlg(HWND_DESKTOP, client, EndsAtOnceProc, 0, 2, &two);
    loaded_null = gone == 0;
    destroyed = WinProcessDlg(gone);
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, client, nullptr, 0, 99, nullptr), HWND(0));  // no such template
  });
  EXPECT_EQ(dismissed.load(), 77u);
  EXPECT_TRUE(loaded_null.load());
  EXPECT_EQ(destroyed.load(), ULONG(DID_ERROR));
}

namespace {

// Destroys itself while it is processed, without being dismissed.
MRESULT EXPENTRY GoesWhileProcessedProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) WinPostMsg(hwnd, WM_USER, nullptr, nullptr);
  if (msg == WM_USER) {
    WinDestroyWindow(hwnd);
    return nullptr;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// Handles start over with the window system, so a dialog of a new start may
// have the handle of one that was dismissed before: its result is not that one's.
TEST(DialogSetup, DestroyedWhileProcessedAfterAFreshStartIsAnError) {
  std::atomic<HWND> first{0}, second{0};
  std::atomic<ULONG> result{0};
  {
    Session s(test_main);
    run(s, [&](HWND client) {
      int one = 1;
      first = WinLoadDlg(HWND_DESKTOP, client, EndsAtOnceProc, 0, 2, &one);
      EXPECT_EQ(WinProcessDlg(first), 77u);
      WinDestroyWindow(first);
    });
  }
  Session s(test_main);
  run(s, [&](HWND client) {
    second = WinLoadDlg(HWND_DESKTOP, client, GoesWhileProcessedProc, 0, 2, nullptr);
    result = WinProcessDlg(second);
  });
  EXPECT_EQ(second.load(), first.load());
  EXPECT_EQ(result.load(), ULONG(DID_ERROR));
}

TEST(DialogSetup, DrawingUnderAnOpenDialogShowsWhenItCloses) {
  Session s(test_main);
  s.key(Key::F10, kv::display::kAlt);
  run(s, [](HWND client) { WinDlgBox(HWND_DESKTOP, client, DrawsUnderProc, 0, 2, nullptr); });
  EXPECT_NE(s.text(2 + 12, 40, 5), "under");  // hidden by the dialog
  s.click_item(203);
  s.key(Key::Esc);
  EXPECT_FALSE(s.dialog());
  EXPECT_EQ(s.text(2 + 12, 40, 5), "under");
}
