// A lock wait that sleeps in the kernel until the holder lets go, bounded by
// a timer of the waiting thread's own: at the deadline the timer sends
// kWakeSignal to this thread, whose empty handler (installed without
// SA_RESTART) ends the wait with EINTR. The timer goes on firing every few
// milliseconds after the deadline, so that a signal that came just before
// the wait began cannot leave the wait without an end.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "host_calls.h"

namespace kv::dos::host {
namespace {

using Clock = std::chrono::steady_clock;

int wake_signal() { return SIGRTMIN + 5; }

void on_wake(int) {}

// Installs the handler once; false where the signal already has another
// owner in this program (then waits poll instead).
bool wake_signal_ready() {
  static const bool ready = [] {
    struct sigaction old {};
    if (sigaction(wake_signal(), nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return false;
    struct sigaction act {};
    act.sa_handler = on_wake;
    sigemptyset(&act.sa_mask);
    act.sa_flags = 0;  // no SA_RESTART: the signal must end the wait
    return sigaction(wake_signal(), &act, nullptr) == 0;
  }();
  return ready;
}

timespec as_timespec(Clock::duration d) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// The thread's timer and its signal unblocked for as long as the wait lasts.
class WakeTimer {
 public:
  explicit WakeTimer(Clock::time_point deadline) {
    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = wake_signal();
    ev._sigev_un._tid = gettid();
    count_calls(2);
    if (timer_create(CLOCK_MONOTONIC, &ev, &timer_) != 0) return;
    created_ = true;
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, wake_signal());
    count_calls();
    if (pthread_sigmask(SIG_UNBLOCK, &wake, &old_mask_) != 0) return;
    unblocked_ = true;
    itimerspec when{};
    when.it_value = as_timespec(std::max<Clock::duration>(deadline - Clock::now(), std::chrono::microseconds(1)));
    when.it_interval = as_timespec(std::chrono::milliseconds(2));
    count_calls();
    armed_ = timer_settime(timer_, 0, &when, nullptr) == 0;
  }
  ~WakeTimer() {
    if (created_) {
      count_calls();
      timer_delete(timer_);
    }
    if (unblocked_) {
      count_calls();
      pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    }
  }
  WakeTimer(const WakeTimer &) = delete;
  WakeTimer &operator=(const WakeTimer &) = delete;
  bool armed() const { return armed_; }

 private:
  timer_t timer_{};
  sigset_t old_mask_{};
  bool created_ = false, unblocked_ = false, armed_ = false;
};

}  // namespace

LockWait wait_for_lock(int fd, struct flock *fl, std::optional<Clock::time_point> deadline) {
  if (!wake_signal_ready()) return LockWait::unsupported;
  std::optional<WakeTimer> timer;
  if (deadline) {
    timer.emplace(*deadline);
    if (!timer->armed()) return LockWait::unsupported;
  }
  for (;;) {
    count_calls();
    if (::fcntl(fd, F_OFD_SETLKW, fl) == 0) return LockWait::locked;
    if (errno == EDEADLK) return LockWait::unsupported;
    if (errno != EINTR) return LockWait::failed;
    // Woken by the timer or by another signal: only the deadline ends the wait.
    if (deadline && Clock::now() >= *deadline) return LockWait::timed_out;
  }
}

}  // namespace kv::dos::host
