// Message boxes of each kind answered by keys and by the mouse; what they
// cover comes back unchanged and the client is not repainted.
#include <gtest/gtest.h>

#include <atomic>

#include "test_program.h"

using kv::display::Key;
using kv::headless::Session;
using namespace wintest;

namespace {

struct Ask {
  ULONG style;
  std::vector<Key> keys;
  ULONG expected;
};

// The fixture starts a new program in its session for each test. The result is atomic because
// WinMessageBox returns on the program's thread while the test reads the value on its own.
struct MessageBoxes : ::testing::Test {
  Session s{test_main};
  std::atomic<ULONG> result{0};
  // Puts up a box from inside the client procedure. The lambda keeps only the pointers text and
  // title, so the strings must stay valid until the action has run; literals do.
  void open(ULONG style, const char *text = "Open Form file first.",
            const char *title = "Point-and-click File-Open menu bar.") {
    // Clearing first keeps the previous case's answer from passing for this one. The assignment
    // below happens only once the box is dismissed.
    result = 0;
    run(s, [this, style, text, title](HWND client) {
      result = WinMessageBox(HWND_DESKTOP, client, text, title, 0, style);
    });
  }
};

}  // namespace

TEST_F(MessageBoxes, EachKindAnsweredByKeys) {
  const Ask cases[] = {
      {MB_OK | MB_ERROR, {Key::Enter}, MBID_OK},
      {MB_OK | MB_INFORMATION, {Key::Esc}, MBID_OK},
      {MB_OKCANCEL | MB_QUERY, {Key::Enter}, MBID_OK},
      {MB_OKCANCEL | MB_QUERY, {Key::Esc}, MBID_CANCEL},
      {MB_OKCANCEL | MB_INFORMATION, {Key::Tab, Key::Enter}, MBID_CANCEL},
      {MB_OKCANCEL, {Key::Tab, Key::BackTab, Key::Space}, MBID_OK},
      {MB_YESNO | MB_QUERY, {Key::Enter}, MBID_YES},
      {MB_YESNO | MB_QUERY, {Key::Right, Key::Enter}, MBID_NO},
      {MB_YESNO | MB_QUERY | MB_DEFBUTTON2, {Key::Enter}, MBID_NO},
      {MB_ENTER | MB_WARNING, {Key::Enter}, MBID_ENTER},
      {MB_CANCEL | MB_ERROR, {Key::Esc}, MBID_CANCEL},
  };
  // Taken with no box up, this one picture serves every case, so anything a box left behind would
  // also show in the cases after it.
  kv::display::Screen before = s.screen();
  clear_events();
  int n = 0;
  for (const Ask &c : cases) {
    open(c.style);
    auto box = s.open_message_box();
    ASSERT_TRUE(box) << n;
    EXPECT_EQ(box->style, c.style);
    EXPECT_NE(s.screen(), before);
    // Keys move between the buttons before one is pressed: in the Tab, BackTab, Space case the
    // selection goes from OK to Cancel and back, so Space presses OK.
    for (Key k : c.keys) s.key(k);
    EXPECT_EQ(result.load(), c.expected) << "case " << n;
    EXPECT_FALSE(s.open_message_box()) << n;
    EXPECT_EQ(s.screen(), before) << n;
    ++n;
  }
  EXPECT_TRUE(events_of(WM_PAINT).empty());
  auto all = s.message_boxes();
  ASSERT_EQ(all.size(), std::size(cases));
  // Index 3 is the fourth case, OK/Cancel answered with Esc, which shows that records keep the
  // order in which the boxes were opened.
  EXPECT_EQ(all[3].result, ULONG(MBID_CANCEL));
}

TEST_F(MessageBoxes, YesNoByLetter) {
  open(MB_YESNO | MB_QUERY);
  s.chr('n');
  EXPECT_EQ(result.load(), ULONG(MBID_NO));
}

TEST_F(MessageBoxes, AnsweredWithTheMouse) {
  const std::pair<ULONG, ULONG> cases[] = {
      {MB_OK | MB_ERROR, MBID_OK},           {MB_OKCANCEL | MB_QUERY, MBID_OK}, {MB_OKCANCEL | MB_QUERY, MBID_CANCEL},
      {MB_YESNO | MB_QUERY, MBID_YES},       {MB_YESNO | MB_QUERY, MBID_NO},    {MB_ENTER | MB_INFORMATION, MBID_ENTER},
      {MB_CANCEL | MB_WARNING, MBID_CANCEL},
  };
  for (auto [style, answer] : cases) {
    open(style);
    // None of these styles has a Retry button. The refused answer must leave the box open, or the
    // real answer on the next line would find nothing to press.
    EXPECT_FALSE(s.answer(MBID_RETRY));  // no such button
    EXPECT_TRUE(s.answer(answer));
    EXPECT_EQ(result.load(), answer);
  }
}

TEST_F(MessageBoxes, TextTitleAndIconAreShownCentred) {
  open(MB_OK | MB_ERROR);
  auto box = s.open_message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Open Form file first.");
  EXPECT_EQ(box->title, "Point-and-click File-Open menu bar.");
  bool text_found = false, title_found = false;
  for (int r = 0; r < kv::display::kRows; ++r) {
    std::string row = s.row_text(r);
    if (row.find("Open Form file first.") != std::string::npos) {
      text_found = true;
      EXPECT_NE(row.find(" X "), std::string::npos);  // the error icon
    }
    if (row.find("Point-and-click File-Open menu bar.") != std::string::npos) title_found = true;
  }
  EXPECT_TRUE(text_found);
  EXPECT_TRUE(title_found);
  // A click beside the box reaches nobody while it is up.
  clear_events();
  s.click(27, 2);
  EXPECT_TRUE(events_of(WM_BUTTON1DOWN).empty());
  // Dismisses the box so that the program is not still waiting inside WinMessageBox when the
  // session ends.
  s.key(Key::Enter);
}

TEST_F(MessageBoxes, FocusReturnsToTheOwnerAfterwards) {
  clear_events();
  const int title_row = 3, col = 6;  // the shell-positioned frame's title bar
  EXPECT_EQ(s.cell(title_row, col).bg, 0x000080u);
  open(MB_OK);
  EXPECT_EQ(s.cell(title_row, col).bg, 0xCCCCCCu);  // inactive while the box has the keyboard
  s.key(Key::Enter);
  auto focus = events_of(WM_SETFOCUS);
  // One message for losing the focus to the box and one for getting it back. The second parameter
  // tells them apart, and clearing the events first removed those from startup.
  ASSERT_EQ(focus.size(), 2u);
  EXPECT_EQ(focus[0].b, ULONG(FALSE));
  EXPECT_EQ(focus[1].b, ULONG(TRUE));
  EXPECT_EQ(s.cell(title_row, col).bg, 0x000080u);
  s.chr('z');
  // Exactly one, because the F12 that open() sends is consumed by the client procedure without
  // being recorded, and Enter went to the box.
  EXPECT_EQ(events_of(WM_CHAR).size(), 1u);
}

// A long-running program shows boxes without end: only the latest are kept,
// and the answer still reaches the right record.
TEST_F(MessageBoxes, OnlyTheLatestBoxesAreKept) {
  constexpr int kShown = 1030;
  for (int i = 0; i < kShown; ++i) {
    // Even numbers show an OK box and odd ones OK/Cancel dismissed with Esc. Of the boxes 0 to
    // 1029 the last 1024 remain, 6 to 1029, so the final two records must read OK for 1028 and
    // Cancel for 1029.
    open(i % 2 ? MB_OKCANCEL : MB_OK);
    s.key(i % 2 ? Key::Esc : Key::Enter);
  }
  const auto all = s.message_boxes();
  ASSERT_EQ(all.size(), 1024u);
  EXPECT_EQ(all.back().result, ULONG(MBID_CANCEL));  // the last one, number 1029
  EXPECT_EQ(all[all.size() - 2].result, ULONG(MBID_OK));
  EXPECT_FALSE(all.back().open);
}
