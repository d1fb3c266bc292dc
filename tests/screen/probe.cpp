/*
 * Runs a one-window program on a headless session and lets a test execute functions inside its
 * window procedure. Screen::run queues the function and then sends a key; the WM_CHAR handler
 * empties the queue on the program's thread. The queue, the form buffers and the row offset are
 * globals of this file, so every Screen object shares them. Reads of cells, text and cursor go to
 * the desktop, shifted by the offset that WM_SIZE works out.
 */
#include "probe.h"

#include <cstring>
#include <deque>
#include <mutex>

#include <os2.h>

#include "korvane/cells.h"
#include "kv/resources.h"
#include "pm_colours.h"

namespace probe {
namespace {

std::mutex queue_mutex;
std::deque<std::function<void(HWND)>> queue;

char type_cells[KV_CELLS];
char data_cells[KV_CELLS];
char spare_cells[KV_CELLS];
char surface[80 * 25 + 1];

int client_top_row = 2;  // desktop row of client row 0

const kv::res::MenuItem kMenu[] = {{kv::res::kSubmenu, 100, "~Probe"}, {kv::res::kItem, 101, "~Nothing"}};
const kv::res::Menu kMenus[] = {{1, kMenu}};
const kv::res::ResourceSet kResources = {kMenus, {}, {}, {}};

MRESULT EXPENTRY ProbeWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      HPS hps = WinGetPS(hwnd);
      kv::screen::load_cell_metrics(hps);
      WinReleasePS(hps);
      return 0;
    }
    case WM_SIZE:
      cxClient = SHORT1FROMMP(mp2);
      cyClient = SHORT2FROMMP(mp2);
      // The cell sizes come from WM_CREATE; until they are set, dividing by them must be avoided.
      if (cxChar > 0 && cyChar > 0) {
        xMax = cxClient / cxChar;
        yMax = cyClient / cyChar - 2;
        // Counts the desktop rows above the client, which holds only while the client reaches down
        // to the last desktop row.
        client_top_row = kv::display::kRows - cyClient / cyChar;
      }
      return 0;
    case WM_SETFOCUS:
      if (SHORT1FROMMP(mp2)) {
        // Window coordinates start at the bottom left, so this y is the top row of cells.
        WinCreateCursor(hwnd, 0, cyClient - cyChar, cxChar, cyChar, CURSOR_FRAME, nullptr);
        WinShowCursor(hwnd, TRUE);
      } else {
        WinDestroyCursor(hwnd);
      }
      return 0;
    case WM_PAINT: {
      // Nothing is drawn, but the begin/end pair validates the window; without it WM_PAINT would
      // keep coming.
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
      WinEndPaint(hps);
      return 0;
    }
    case WM_CHAR: {
      for (;;) {
        std::function<void(HWND)> fn;
        {
          // The lock covers only taking the function out, so a running function never holds up a
          // thread that is queueing another.
          std::lock_guard lock(queue_mutex);
          if (queue.empty()) break;
          fn = std::move(queue.front());
          queue.pop_front();
        }
        fn(hwnd);
      }
      return 0;
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

int probe_main() {
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  kv::res::install(&kResources);
  WinRegisterClass(hab, "PROBE", ProbeWndProc, 0, 0);
  ULONG flags =
      FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_SHELLPOSITION;
  HWND client = NULLHANDLE;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "PROBE", "Probe", 0, 0, 1, &client);
  WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
  WinSetFocus(HWND_DESKTOP, client);
  wbuf = type_cells;
  wdbuf = data_cells;
  temp_buffer = spare_cells;
  pBuffer = surface;
  QMSG qmsg{};
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}

}  // namespace

unsigned rgb(long colour_index) { return pm_colours::rgb(colour_index); }

Screen::Screen() {
  // Done before the session starts the program, while no other thread can use the buffers.
  clear_form();
  session_ = std::make_unique<kv::headless::Session>(probe_main);
}

Screen::~Screen() = default;

void Screen::run(const std::function<void(HWND)> &fn) {
  {
    std::lock_guard lock(queue_mutex);
    queue.push_back(fn);
  }
  session_->chr('Z');
}

kv::display::Cell Screen::cell(int row, int col) const { return session_->cell(row + client_top_row, col); }

std::string Screen::text(int row, int col, int length) const {
  return session_->text(row + client_top_row, col, length);
}

kv::display::Cursor Screen::cursor() const {
  kv::display::Cursor c = session_->cursor();
  c.row -= client_top_row;
  return c;
}

void Screen::clear_form() {
  std::memset(type_cells, 0, sizeof type_cells);
  std::memset(data_cells, ' ', sizeof data_cells);
}

void Screen::field(int row, int col, int length, unsigned char code) {
  for (int c = col; c < col + length; ++c) type_cells[row * max_col + c] = static_cast<char>(code);
}

void Screen::end_of_data_after_last_field() {
  for (int i = KV_CELLS - 1; i >= 0; --i) {
    if (is_field_code(static_cast<unsigned char>(type_cells[i]))) {
      // A field ending at column 7 puts the marker at column 8; one ending in the buffer's last
      // cell has it on that cell.
      data_cells[i + 1 < KV_CELLS ? i + 1 : i] = END_OF_DATA;
      return;
    }
  }
  data_cells[23 * max_col + 77] = END_OF_DATA;
}

}  // namespace probe
