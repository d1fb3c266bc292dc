/*
 * Runs a small window program whose client procedure logs the messages it receives, so that a test
 * can drive it from outside and then inspect the log. test_main installs the resources, creates
 * the frame and dispatches messages until the program quits. Tests reach into it through run(),
 * which queues a function and presses F12 to have the client call it on the program's thread. The
 * log and the queue are shared between the two threads under one mutex.
 */
#include "test_program.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "kv/resources.h"

namespace wintest {

namespace {

// Guards g_events and g_actions. It is not recursive, so no code may call record() or events()
// while holding it.
std::mutex g_mutex;
std::vector<Event> g_events;
std::deque<std::function<void(HWND)>> g_actions;
HWND g_client = 0, g_frame = 0;
std::atomic<bool> g_interactive{false};

// A flat list: each submenu entry owns the items after it up to the next submenu. The text after
// the tab is only what the pull-down displays; the keys themselves are bound in kAccel, where 121
// is on Shift+F3.
const kv::res::MenuItem kMenu[] = {
    {kv::res::kSubmenu, 100, "~File"},
    {kv::res::kItem, 101, "~Open\tCtrl+O"},
    {kv::res::kSeparator},
    {kv::res::kItem, 102, "E~xit\tCtrl+X"},
    {kv::res::kSubmenu, 110, "F~orm"},
    {kv::res::kItem, 111, "~Create"},
    {kv::res::kItem, 112, "~Field..."},
    {kv::res::kSubmenu, 120, "~Help"},
    {kv::res::kItem, 121, "~Help\tCtrl+H"},
};

const ACCEL kAccel[] = {
    {AF_CHAR | AF_CONTROL, 'o', 101}, {AF_CHAR | AF_CONTROL, 'x', 102},
    {AF_CHAR | AF_CONTROL, 'p', 111}, {AF_CHAR | AF_CONTROL, 'P', 112},  // the first Ctrl+P wins
    {AF_CHAR | AF_ALT, '4', 112},     {AF_VIRTUALKEY | AF_SHIFT, VK_F3, 121},
};

const kv::res::StringEntry kStrings[] = {{1, "TEST"}, {4, "Error code: 0x%X."}};

// Dialog 2: a group of radio buttons, an entry field with a limit of 8, a
// default button and Cancel. 200 by 96 units: 50 by 12 cells.
const kv::res::DialogItem kItems[] = {
    {kv::res::kGroupBox, 201, "Drives:", 8, 24, 64, 56},
    {kv::res::kAutoRadio, 202, "~a:", 16, 56, 40, 8, WS_GROUP | WS_TABSTOP},
    {kv::res::kAutoRadio, 203, "~b:", 16, 48, 40, 8},
    {kv::res::kAutoRadio, 204, "~c:", 16, 40, 40, 8},
    {kv::res::kStatic, 205, "Path/File:", 80, 64, 48, 8, WS_GROUP},
    {kv::res::kEntryField, 206, "", 80, 56, 64, 8, WS_GROUP | WS_TABSTOP, 8},
    {kv::res::kPushButton, 207, "Open", 80, 16, 32, 8, WS_GROUP | WS_TABSTOP | BS_DEFAULT},
    {kv::res::kPushButton, DID_CANCEL, "Cancel", 120, 16, 40, 8, WS_TABSTOP},
};

// Menu and accelerator table share the number 1 because the frame loads both by the single
// resource id given to WinCreateStdWindow. Dialog 2 is the one WinDlgBox asks for.
const kv::res::Menu kMenus[] = {{1, kMenu}};
const kv::res::AccelTable kAccels[] = {{1, kAccel}};
const kv::res::Dialog kDialogs[] = {{2, "Directory/Path", 200, 96, kItems}};
const kv::res::ResourceSet kResources = {kMenus, kAccels, kStrings, kDialogs};

void record(ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::lock_guard lock(g_mutex);
  g_events.push_back(Event{msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
}

MRESULT EXPENTRY TestWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND:
      record(msg, mp1, mp2);
      // The command is recorded before this, since the calls below return only when their window
      // is dismissed and a test may look at the log while it is still up.
      if (g_interactive) {
        switch (SHORT1FROMMP(mp1)) {
          case 101: WinDlgBox(HWND_DESKTOP, hwnd, nullptr, 0, 2, nullptr); break;
          case 111: WinMessageBox(HWND_DESKTOP, hwnd, "Question?", "Title", 0, MB_YESNO | MB_QUERY); break;
          case 112: WinMessageBox(HWND_DESKTOP, hwnd, "Notice.", "Title", 0, MB_OK | MB_INFORMATION); break;
          default: break;
        }
      }
      return nullptr;
    case WM_CREATE:
    case WM_SIZE:
    case WM_SETFOCUS:
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: record(msg, mp1, mp2); return nullptr;
    case WM_PAINT: {
      record(msg, mp1, mp2);
      RECTL r;
      // Begin and end must stay paired even though the fill is trivial: they validate the update
      // region, without which WM_PAINT would keep coming and the program would never be idle.
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
      WinFillRect(hps, &r, CLR_WHITE);
      WinEndPaint(hps);
      return nullptr;
    }
    case WM_CHAR:
      // F12 is reserved for run() and never reaches the log, even when no action is queued.
      if (SHORT2FROMMP(mp2) == VK_F12 && (SHORT1FROMMP(mp1) & KC_VIRTUALKEY)) {
        std::function<void(HWND)> action;
        {
          std::lock_guard lock(g_mutex);
          if (!g_actions.empty()) {
            // The action is moved out and the lock released before the call. An action may open a
            // message box, which sends WM_SETFOCUS back to this procedure while the action is
            // still running, and record() would then deadlock on the mutex.
            action = std::move(g_actions.front());
            g_actions.pop_front();
          }
        }
        if (action) action(hwnd);
        return MRFROMLONG(TRUE);
      }
      record(msg, mp1, mp2);
      return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

std::vector<Event> events() {
  std::lock_guard lock(g_mutex);
  return g_events;
}

std::vector<Event> events_of(ULONG msg) {
  std::vector<Event> out;
  // Filters a copy, so the lock is not held during the loop.
  for (const Event &e : events())
    if (e.msg == msg) out.push_back(e);
  return out;
}

void clear_events() {
  std::lock_guard lock(g_mutex);
  g_events.clear();
}

HWND client() { return g_client; }
void set_interactive(bool on) { g_interactive = on; }
HWND frame() { return g_frame; }

int test_main() {
  // Each run records its own messages, whatever ran before it in this process.
  clear_events();
  // Must come before the frame is created, which looks up its menu and accelerators while being
  // built.
  kv::res::install(&kResources);
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "TEST", TestWndProc, 0, 0);
  // WinCreateStdWindow takes the flags through a non-const pointer, so the constant needs a local
  // copy.
  ULONG flags = kFrameFlags;
  g_frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "TEST", kTitle, 0, 0, 1, &g_client);
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
  WinDestroyWindow(g_frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 7;
}

void run(kv::headless::Session &s, std::function<void(HWND)> action) {
  {
    std::lock_guard lock(g_mutex);
    // Queued before the key is sent, or F12 would find nothing to run. The inner block drops the
    // lock first because the client needs it to fetch the action.
    g_actions.push_back(std::move(action));
  }
  s.key(kv::display::Key::F12);
}

}  // namespace wintest
