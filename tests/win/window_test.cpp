// Window calls: the tree and ids, window words, strings, system values,
// failing creation, alarms, and the message loop's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "kv/headless_display.h"
#include "test_program.h"

using kv::display::Key;
using kv::headless::Session;
using namespace wintest;

// The checks run inside the client procedure on the program's thread, so handles and focus are
// queried as the program itself would see them.
TEST(Windows, TreeIdsWordsAndQueries) {
  Session s(test_main);
  run(s, [](HWND client) {
    HWND fr = WinQueryWindow(client, QW_PARENT);
    EXPECT_EQ(fr, frame());
    EXPECT_EQ(WinWindowFromID(fr, FID_CLIENT), client);
    EXPECT_NE(WinWindowFromID(fr, FID_MENU), HWND(0));
    EXPECT_NE(WinWindowFromID(fr, FID_TITLEBAR), HWND(0));
    EXPECT_EQ(WinQueryWindow(fr, QW_PARENT), HWND_DESKTOP);
    EXPECT_EQ(WinQueryDesktopWindow(0, 0), HWND_DESKTOP);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    int data = 5;
    EXPECT_TRUE(WinSetWindowPtr(client, QWL_USER, &data));
    EXPECT_EQ(WinQueryWindowPtr(client, QWL_USER), &data);
    EXPECT_TRUE(WinIsWindow(0, client));
    EXPECT_FALSE(WinIsWindow(0, 0x7777));
    char cls[16];
    // The frame is of a predefined class, WC_FRAME, and such a class reports its number as its
    // name; the client's registered class below gives back its text.
    WinQueryClassName(fr, sizeof cls, cls);
    EXPECT_STREQ(cls, "#1");
    WinQueryClassName(client, sizeof cls, cls);
    EXPECT_STREQ(cls, "TEST");
    // In the 8 by 16 cells used by these tests, 640 by 464 is 80 columns by 29 rows.
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 640);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 464);
    char buf[8];
    // The result is the length without the closing zero byte. A limit of 6 therefore yields 5
    // characters, even though buf has room for more.
    EXPECT_EQ(WinLoadString(0, 0, 1, sizeof buf, buf), 4);
    EXPECT_STREQ(buf, "TEST");
    EXPECT_EQ(WinLoadString(0, 0, 4, 6, buf), 5);  // cut to the buffer
    EXPECT_STREQ(buf, "Error");
    // A load that finds no text returns 0 and must still write the closing zero, or the "Error"
    // from the call before would remain in buf.
    EXPECT_EQ(WinLoadString(0, 0, 9, sizeof buf, buf), 0);
    EXPECT_STREQ(buf, "");
    char title[32];
    WinQueryWindowText(fr, sizeof title, title);
    EXPECT_STREQ(title, kTitle);
  });
}

TEST(Windows, SetWindowPosMovesAndSizesTheFrame) {
  Session s(test_main);
  // Sizes and paints from start-up are dropped, so that the one WM_SIZE and one WM_PAINT expected
  // below belong to this call.
  clear_events();
  run(s, [](HWND) { WinSetWindowPos(frame(), HWND_TOP, 0, 0, 42 * 8, 12 * 16, SWP_SIZE | SWP_MOVE | SWP_SHOW); });
  auto sizes = events_of(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  // The second parameter of WM_SIZE holds the width in its low 16 bits and the height in its high
  // 16 bits. The 42 columns lose 2 to the border, leaving 320; the 12 rows lose 4, leaving 128.
  EXPECT_EQ(sizes[0].b & 0xFFFF, 40u * 8);  // less the border cells
  EXPECT_EQ(sizes[0].b >> 16, 8u * 16);     // less border, title bar and action bar
  EXPECT_EQ(events_of(WM_PAINT).size(), 1u);
  // Window coordinates start at the bottom of the screen, text rows at the top: a frame 12 rows
  // high at y 0 on 29 rows has its top border on row 29 - 12 = 17, which puts the action bar on
  // 19.
  EXPECT_EQ(s.text(19, 1, 6), " File ");  // border on row 17, title bar on 18
}

namespace {
// Answers WM_CREATE with nonzero, which tells the window system to give up the window; other
// messages get the default handling.
MRESULT EXPENTRY RefusingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return MRFROMLONG(1);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
}  // namespace

TEST(Windows, NonzeroFromWmCreateFailsCreation) {
  Session s([] {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "NO", RefusingProc, 0, 0);
    ULONG flags = kFrameFlags;
    // Starts nonzero so that finding 0 afterwards proves that the failed call cleared it.
    HWND client = 1;
    HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "NO", "x", 0, 0, 1, &client);
    // The outcome leaves the program as its exit code, 3 when all three conditions hold; the last
    // error is read before WinTerminate ends the use of hab.
    int rc = (f == 0 && client == 0 && WinGetLastError(hab) != 0) ? 3 : 4;
    WinTerminate(hab);
    return rc;
  });
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 3);
}

TEST(Windows, AlarmRingsTheBell) {
  Session s(test_main);
  run(s, [](HWND) {
    WinAlarm(HWND_DESKTOP, WA_ERROR);
    WinAlarm(HWND_DESKTOP, WA_ERROR);
  });
  EXPECT_EQ(s.bells(), 2);
}

TEST(Windows, WmCloseEndsTheLoopAndTheLoopCanGoOn) {
  Session s([] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    QMSG q;
    int quits = 0;
    for (;;) {
      // WinGetMsg returns FALSE when it takes WM_QUIT, and that alone ends the inner loop.
      WinPostMsg(0, WM_QUIT, nullptr, nullptr);
      while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
      if (++quits == 2) break;
      // Taking back the shutdown lets the queue be used again. The first pass makes quits 1 and
      // comes through here; the second makes it 2 and breaks, which gives the exit code.
      WinCancelShutdown(hmq, FALSE);
    }
    WinTerminate(hab);
    return quits;
  });
  EXPECT_EQ(s.exit_code(), 2);
}

TEST(Windows, CharMsgDecodesTheMessageBeingHandled) {
  // WinRegisterClass takes a plain function pointer, so the window procedure cannot capture
  // anything and leaves its findings in statics.
  static USHORT seen_fs = 0, seen_vk = 0, seen_chr = 0;
  static UCHAR seen_rep = 0;
  Session s([] {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(
        hab, "C",
        [](HWND h, ULONG msg, MPARAM a, MPARAM b) -> MRESULT {
          if (msg == WM_CHAR) {
            seen_fs = CHARMSG(&msg)->fs;
            seen_rep = CHARMSG(&msg)->cRepeat;
            seen_vk = CHARMSG(&msg)->vkey;
            seen_chr = CHARMSG(&msg)->chr;
            // Queued while the sent WM_CHAR is still being handled, so the message loop that
            // starts afterwards finds it and ends.
            WinPostMsg(h, WM_QUIT, nullptr, nullptr);
            return MRFROMLONG(TRUE);
          }
          return WinDefWindowProc(h, msg, a, b);
        },
        0, 0);
    ULONG flags = FCF_TITLEBAR;
    HWND client;
    WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "C", "c", 0, 0, 0, &client);
    WinSetWindowPos(WinQueryWindow(client, QW_PARENT), 0, 0, 0, 160, 64, SWP_SIZE);
    // The first parameter packs the flags, a repeat count of 5 and a scan code of 0; the second
    // packs the character in its low half and the virtual key in its high half. WinSendMsg returns
    // only after the procedure has run.
    WinSendMsg(client, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | KC_CHAR, 5, 0), MPFROM2SHORT(' ', VK_SPACE));
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    WinTerminate(hab);
    return 0;
  });
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(seen_fs, KC_VIRTUALKEY | KC_CHAR);
  EXPECT_EQ(seen_rep, 5);
  EXPECT_EQ(seen_vk, VK_SPACE);
  EXPECT_EQ(seen_chr, ' ');
}

// The decoded message stays readable while its handler sends others, however
// deep they nest (under ASan a moved record would be a use after free).
TEST(Windows, CharMsgOutlivesNestedSends) {
  static USHORT seen_chr = 0, seen_vk = 0;
  static int deepest = 0;
  Session s([] {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(
        hab, "N",
        [](HWND h, ULONG msg, MPARAM a, MPARAM b) -> MRESULT {
          if (msg == WM_USER) {
            LONG depth = LONGFROMMP(a);
            deepest = std::max<int>(deepest, static_cast<int>(depth));
            // WM_CHAR sends depth 1 and each call sends the next before it returns, so at depth
            // 100 there are 100 WM_USER calls open inside the one WM_CHAR.
            if (depth < 100) WinSendMsg(h, WM_USER, MPFROMLONG(depth + 1), nullptr);
            return nullptr;
          }
          if (msg == WM_CHAR) {
            // The pointer is taken before the nested sends and used after them on purpose; calling
            // CHARMSG again afterwards would not test that the record stayed in place.
            PCHRMSG chr = CHARMSG(&msg);
            WinSendMsg(h, WM_USER, MPFROMLONG(1), nullptr);
            seen_chr = chr->chr;
            seen_vk = chr->vkey;
            WinPostMsg(h, WM_QUIT, nullptr, nullptr);
            return MRFROMLONG(TRUE);
          }
          return WinDefWindowProc(h, msg, a, b);
        },
        0, 0);
    ULONG flags = FCF_TITLEBAR;
    HWND client;
    WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "N", "n", 0, 0, 0, &client);
    WinSendMsg(client, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | KC_CHAR, 1, 0), MPFROM2SHORT('\r', VK_NEWLINE));
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    WinTerminate(hab);
    return 0;
  });
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(deepest, 100);
  EXPECT_EQ(seen_chr, '\r');
  EXPECT_EQ(seen_vk, VK_NEWLINE);
}

namespace {
// Atomic because the program's thread writes it and the test's thread reads it; it keeps the
// latest WM_SIZE only.
std::atomic<ULONG> g_size{0};
MRESULT EXPENTRY SizeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SIZE) g_size = LONGFROMMP(mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
}  // namespace

TEST(Windows, FrameFromWinCreateWindowWithFrameCreationData) {
  // The generator's way: a WC_FRAME window, then its FID_CLIENT, then
  // WinSetWindowPos with SWP_ZORDER and SWP_SHOW.
  Session s([] {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "GEN", SizeProc, CS_SIZEREDRAW, 8);
    // The last two members say where the frame finds its menu and accelerators: module 0, the
    // program itself, and resource id 1.
    FRAMECDATA fcd{sizeof(FRAMECDATA), kFrameFlags, 0, 1};
    HWND f =
        WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Project", 0, 0, 0, 0, 0, HWND_DESKTOP, HWND_TOP, 1, &fcd, nullptr);
    // The id FID_CLIENT is what makes the frame treat this child as its client and size it to the
    // space inside the border and bars.
    HWND c = WinCreateWindow(f, "GEN", nullptr, 0, 0, 0, 0, 0, f, HWND_TOP, FID_CLIENT, nullptr, nullptr);
    if (!f || !c) return 1;
    // Without SWP_MOVE and SWP_SIZE the four zeros are ignored, so the frame is not shrunk to
    // nothing.
    WinSetWindowPos(f, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    WinTerminate(hab);
    return 0;
  });
  // Nothing posts WM_QUIT here, so the program must still be waiting in its loop; an early return
  // 1 from failed creation would show up as ended.
  EXPECT_FALSE(s.ended());
  // With the same border and bars as in the SetWindowPos test, a client of 61 by 17 cells means a
  // frame of 63 by 21.
  EXPECT_EQ(g_size & 0xFFFF, 61u * 8);
  EXPECT_EQ(g_size >> 16, 17u * 16);
  bool title = false;
  for (int r = 0; r < kv::display::kRows; ++r) title |= s.row_text(r).find("Project") != std::string::npos;
  EXPECT_TRUE(title);
}

TEST(Windows, WithNobodyAtTheDisplayTheProgramEnds) {
  // No Session here: the program's calls run on the test's own thread, against a display that
  // nobody drives.
  kv::display::install(kv::display::headless::make_undriven_display());
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  QMSG q;
  int loops = 0;
  ULONG answer = 0;
  for (;;) {
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    ++loops;
    answer =
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Really want to end program?", "KORVANE", 0, MB_OKCANCEL | MB_QUERY);
    // The bound on loops keeps a wrong answer from hanging the test; the expected run gets MBID_OK
    // at the first question and never cancels the shutdown.
    if (answer == MBID_OK || loops > 3) break;
    WinCancelShutdown(hmq, FALSE);
  }
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  EXPECT_EQ(loops, 1);
  EXPECT_EQ(answer, ULONG(MBID_OK));
}
