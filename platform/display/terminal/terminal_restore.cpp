#include "terminal/terminal_restore.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace kv::display::terminal {
namespace {

// Every mode the display sets, put back: mouse reporting off, the cursor
// keys and the keypad in their normal modes, left and right margins off,
// colours reset, cursor shown, main screen back.
constexpr char kResetSequence[] =
    "\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?1006l\x1b[?1l\x1b>\x1b[?69l\x1b[m\x1b[?25h\x1b[?1049l";

// The signals whose default action ends the program (but those that
// profilers and debuggers use).
constexpr std::array<int, 16> kFatalSignals = {SIGHUP, SIGINT,  SIGQUIT, SIGTERM, SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,
                                               SIGILL, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGSYS};

volatile sig_atomic_t g_armed = 0;
int g_fd = -1;
struct termios g_saved_modes;
bool g_have_modes = false;
std::array<struct sigaction, kFatalSignals.size()> g_previous{};
bool g_atexit_registered = false;
void (*g_release)(void *) = nullptr;
void *g_release_data = nullptr;

// Only async-signal-safe calls from here on.
void restore_now() {
  if (!g_armed) return;
  g_armed = 0;
  ssize_t ignored = write(g_fd, kResetSequence, sizeof kResetSequence - 1);
  (void)ignored;
  if (g_have_modes) tcsetattr(g_fd, TCSANOW, &g_saved_modes);
}

bool is_fault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

void on_fatal_signal(int sig, siginfo_t *info, void *) {
  restore_now();
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (kFatalSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
  }
  // A fault returns to the faulting instruction, which now meets the
  // previous handler. Other signals, and a fault's signal sent by a process
  // (kill), which no instruction repeats, are sent again.
  const bool sent = info == nullptr || info->si_code <= 0;
  if (!is_fault(sig) || sent) raise(sig);
}

void restore_at_exit() {
  if (g_release != nullptr) g_release(g_release_data);
  restore_now();
}

}  // namespace

void arm_terminal_restore(int fd) {
  g_fd = fd;
  g_have_modes = tcgetattr(fd, &g_saved_modes) == 0;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = on_fatal_signal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &action, &g_previous[i]);
    // A signal ignored before (SIGHUP under nohup) stays ignored: it does
    // not end the program.
    if (g_previous[i].sa_handler == SIG_IGN && !(g_previous[i].sa_flags & SA_SIGINFO))
      sigaction(kFatalSignals[i], &g_previous[i], nullptr);
  }
  if (!g_atexit_registered) {
    std::atexit(restore_at_exit);
    g_atexit_registered = true;
  }
  g_armed = 1;
}

void release_at_exit(void (*release)(void *), void *data) {
  if (release == nullptr && data != g_release_data) return;  // another display's
  g_release = release;
  g_release_data = release != nullptr ? data : nullptr;
}

void disarm_terminal_restore() {
  if (!g_armed) return;
  g_armed = 0;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &g_previous[i], nullptr);
  }
}

}  // namespace kv::display::terminal
