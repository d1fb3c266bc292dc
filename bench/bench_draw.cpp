// Cost of drawing a full form area and showing it in the terminal, against
// the 16.7 ms of one frame at 60 Hz.
//
// A maximised window (client of 80 by 27 cells) paints the whole form area
// with fill_area(hwnd, 0, 23, 0, 79) on every key, switching between two
// colour pairs so that all 1920 cells change each time; the window system
// then composes the desktop and the terminal display writes what changed.
// One frame is one key travelling that whole road. The terminal is a
// pseudo-terminal of 80 by 29 cells whose output a reader thread drains, as
// a terminal emulator would; TERM is fixed so that runs compare.
#include <fcntl.h>
#include <os2.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "korvane/screen.h"
#include "kv/display.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace kd = kv::display;

constexpr double kFrameBudgetUs = 1e6 / 60.0;
constexpr int kFrames = 2000;

struct PseudoTerminal {
  int master = -1;
  int slave = -1;
  std::atomic<long> bytes{0};
  std::thread reader;

  bool open() {
    winsize size{};
    size.ws_row = kd::kRows;
    size.ws_col = kd::kColumns;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
    reader = std::thread([this] {
      char buffer[1 << 16];
      for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes += n;
      }
    });
    return true;
  }
  // The reader sees the end once no descriptor of the slave side is open.
  void close_all() {
    const int null_fd = ::open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    ::close(null_fd);
    ::close(slave);
    if (reader.joinable()) reader.join();
    ::close(master);
  }
};

// Where the time goes within one frame.
struct Timings {
  Clock::duration fill{};
  Clock::duration present{};
  Clock::time_point first_key{};
  Clock::time_point last_present{};
  int keys = 0;
  int presents = 0;
};
Timings g_timings;

// The terminal display with a typist in front of it: every wait for input
// gets the next key at once, until the frames are done.
class TypistDisplay final : public kd::Display {
 public:
  explicit TypistDisplay(std::unique_ptr<kd::Display> terminal) : terminal_(std::move(terminal)) {}

  void present(const kd::Screen &screen, const kd::Cursor &cursor) override {
    const auto start = Clock::now();
    terminal_->present(screen, cursor);
    const auto end = Clock::now();
    if (g_timings.keys > 0) {
      g_timings.present += end - start;
      ++g_timings.presents;
      g_timings.last_present = end;
    }
  }
  bool next_event(kd::InputEvent &event, int) override {
    event = kd::InputEvent{};
    if (g_timings.keys == kFrames) {
      event.kind = kd::InputEvent::Kind::Quit;
      return true;
    }
    if (g_timings.keys++ == 0) g_timings.first_key = Clock::now();
    event.ch = 'x';
    return true;
  }
  void bell() override { terminal_->bell(); }

 private:
  std::unique_ptr<kd::Display> terminal_;
};

MRESULT EXPENTRY BenchWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  static int frame = 0;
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
      return 0;
    case WM_PAINT: {
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
      WinEndPaint(hps);
      return 0;
    }
    case WM_CHAR: {
      if (SHORT1FROMMP(mp1) & KC_KEYUP) return 0;
      init_pair(CLR_BLACK, (++frame & 1) ? CLR_DARKCYAN : CLR_WHITE);
      const auto start = Clock::now();
      fill_area(hwnd, 0, 23, 0, 79);
      g_timings.fill += Clock::now() - start;
      return 0;
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

void report(std::FILE *out, const char *what, Clock::duration total, int frames) {
  const double us = std::chrono::duration<double, std::micro>(total).count() / frames;
  std::fprintf(out, "%-40s %9.1f us/frame  %5.1f%% of the 16.7 ms frame\n", what, us, 100.0 * us / kFrameBudgetUs);
}

}  // namespace

int main() {
  // Results go to the real standard output; the display gets the pty.
  std::FILE *out = fdopen(dup(STDOUT_FILENO), "w");
  PseudoTerminal pty;
  if (out == nullptr || !pty.open()) {
    std::fprintf(stderr, "bench_draw: cannot open a pseudo-terminal\n");
    return 1;
  }
  setenv("TERM", "xterm-256color", 1);
  setenv("COLORTERM", "truecolor", 1);
  dup2(pty.slave, STDIN_FILENO);
  dup2(pty.slave, STDOUT_FILENO);

  auto terminal = kd::make_terminal_display();
  if (!terminal) {
    std::fprintf(out, "bench_draw: the terminal display did not open\n");
    return 1;
  }
  kd::install(std::make_unique<TypistDisplay>(std::move(terminal)));

  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "BENCH", BenchWndProc, 0, 0);
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_SHELLPOSITION;
  HWND client = NULLHANDLE;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "BENCH", "bench_draw", 0, 0, 0, &client);
  if (frame == NULLHANDLE) {
    std::fprintf(out, "bench_draw: no window\n");
    return 1;
  }
  WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
  const long bytes_before = pty.bytes;

  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  const long bytes = pty.bytes - bytes_before;

  std::fprintf(out, "bench_draw: TERM=xterm-256color, 24-bit colour, 80x29 pseudo-terminal, %d frames\n",
               g_timings.presents);
  const int frames = g_timings.presents > 0 ? g_timings.presents : 1;
  report(out, "fill_area(hwnd, 0, 23, 0, 79)", g_timings.fill, frames);
  report(out, "present in the terminal", g_timings.present, frames);
  report(out, "whole frame: key, fill_area, present", g_timings.last_present - g_timings.first_key, frames);
  std::fprintf(out, "%-40s %9ld bytes/frame\n", "terminal output", bytes / frames);

  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  kd::install(nullptr);
  std::fflush(out);
  pty.close_all();
  return 0;
}
