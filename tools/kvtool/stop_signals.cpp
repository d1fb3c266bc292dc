#include "stop_signals.h"

#include <poll.h>

#include <cerrno>

namespace kvtool {
namespace {

constexpr int kStops[3] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t g_caught = 0;

void note(int) { g_caught = 1; }

}  // namespace

StopSignals::StopSignals() {
  g_caught = 0;
  sigemptyset(&stops_);
  for (int s : kStops) sigaddset(&stops_, s);
  struct sigaction act {};
  act.sa_handler = note;
  sigemptyset(&act.sa_mask);
  for (int k = 0; k < 3; ++k) sigaction(kStops[k], &act, &old_[k]);
  sigprocmask(SIG_BLOCK, &stops_, &before_);
}

StopSignals::~StopSignals() {
  // A signal still held back would end the process now; it has been
  // answered by stopping, so it is taken away first.
  if (requested()) {
    const timespec none{0, 0};
    while (sigtimedwait(&stops_, nullptr, &none) > 0) {}
  }
  sigprocmask(SIG_SETMASK, &before_, nullptr);
  for (int k = 0; k < 3; ++k) sigaction(kStops[k], &old_[k], nullptr);
}

bool StopSignals::requested() {
  if (g_caught) return true;
  sigset_t pending;
  sigemptyset(&pending);
  if (sigpending(&pending) != 0) return false;
  for (int s : kStops)
    if (sigismember(&pending, s)) g_caught = 1;
  return g_caught != 0;
}

bool StopSignals::wait_readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    if (g_caught) return false;
    const int rc = ppoll(&p, 1, nullptr, &before_);
    if (rc >= 0) return !g_caught;
    if (errno != EINTR) return true;  // the read itself reports the problem
  }
}

}  // namespace kvtool
