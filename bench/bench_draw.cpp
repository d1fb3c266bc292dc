// Cost of drawing a full form area and showing it in the terminal, against
// the 16.7 ms of one frame at 60 Hz. The terminal is a pseudo-terminal of
// 80 by 29 cells whose output a reader thread drains, as a terminal
// emulator would; TERM is fixed so that runs compare.
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "kv/display.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace kd = kv::display;

constexpr double kFrameBudgetUs = 1e6 / 60.0;

struct PseudoTerminal {
  int master = -1;
  int slave = -1;
  std::atomic<long> bytes{0};
  std::atomic<bool> done{false};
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

void report(std::FILE* out, const char* what, int frames, Clock::duration elapsed, long bytes) {
  const double us = std::chrono::duration<double, std::micro>(elapsed).count() / frames;
  std::fprintf(out, "%-44s %9.1f us/frame  %7ld bytes/frame  %5.1f%% of the 16.7 ms frame\n", what,
               us, bytes / frames, 100.0 * us / kFrameBudgetUs);
}

}  // namespace

int main() {
  // Results go to the real standard output; the display gets the pty.
  std::FILE* out = fdopen(dup(STDOUT_FILENO), "w");
  PseudoTerminal pty;
  if (out == nullptr || !pty.open()) {
    std::fprintf(stderr, "bench_draw: cannot open a pseudo-terminal\n");
    return 1;
  }
  setenv("TERM", "xterm-256color", 1);
  setenv("COLORTERM", "truecolor", 1);
  dup2(pty.slave, STDIN_FILENO);
  dup2(pty.slave, STDOUT_FILENO);

  auto display = kd::make_terminal_display();
  if (!display) {
    std::fprintf(out, "bench_draw: the terminal display did not open\n");
    return 1;
  }

  kd::Screen screen;
  for (auto& cell : screen) cell = kd::Cell{' ', 0xFFFFFF, 0x000000};
  const kd::Cursor cursor{true, 1, 1};
  display->present(screen, cursor);

  std::fprintf(out, "bench_draw: TERM=xterm-256color, 24-bit colour, 80x29 pseudo-terminal\n");

  // Every frame repaints rows 0 to 23 in the other of two colour pairs, so
  // that all 1920 cells of the form area change each time.
  constexpr int kFrames = 2000;
  const std::uint32_t backgrounds[2] = {0x008080, 0xFFFFFF};
  long before = pty.bytes;
  auto start = Clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    const std::uint32_t bg = backgrounds[frame & 1];
    for (int i = 0; i < 24 * kd::kColumns; ++i) screen[i] = kd::Cell{' ', 0x000000, bg};
    display->present(screen, cursor);
  }
  report(out, "full form area changed, present", kFrames, Clock::now() - start, pty.bytes - before);

  // The common case: one typed character.
  before = pty.bytes;
  start = Clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    screen[3 * kd::kColumns + 5].ch = static_cast<std::uint8_t>('a' + frame % 26);
    display->present(screen, kd::Cursor{true, 3, 6});
  }
  report(out, "one cell changed, present", kFrames, Clock::now() - start, pty.bytes - before);

  display.reset();
  std::fflush(out);
  pty.close_all();
  return 0;
}
