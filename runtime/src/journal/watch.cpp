#include "journal/watch.h"

#include <fcntl.h>
#include <kv/dos_calls.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace kv::journal {
namespace {

volatile sig_atomic_t g_changed = 0;
int g_fd = -1;
bool g_tried = false;
struct sigaction g_before {};
std::vector<std::string> g_watched;
std::mutex g_mutex;

void on_notice(int sig, siginfo_t *info, void *context) {
  g_changed = 1;
  // Passed on to a handler that was there before (it may use SIGIO itself).
  if ((g_before.sa_flags & SA_SIGINFO) != 0) {
    if (g_before.sa_sigaction != nullptr) g_before.sa_sigaction(sig, info, context);
  } else if (g_before.sa_handler != SIG_DFL && g_before.sa_handler != SIG_IGN) {
    g_before.sa_handler(sig);
  }
}

// The child of a fork gets notices of its own: its parent's come to the
// parent, so it looks at every file it keeps at its next operation.
void after_fork_in_child() {
  g_changed = 1;
  if (g_fd >= 0) ::close(g_fd);
  g_fd = -1;
  g_tried = false;
  g_watched.clear();
}

bool start() {
  if (g_tried) return g_fd >= 0;
  g_tried = true;
  static const bool registered = ::pthread_atfork(nullptr, nullptr, after_fork_in_child) == 0;
  (void)registered;
  kv::dos::count_syscalls(6);
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return false;
  static bool installed = false;
  if (!installed) {
    struct sigaction act {};
    act.sa_sigaction = on_notice;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_SIGINFO | SA_RESTART;
    if (::sigaction(SIGIO, &act, &g_before) != 0) {
      ::close(fd);
      return false;
    }
    installed = true;
  }
  if (::fcntl(fd, F_SETOWN, ::getpid()) != 0 || ::fcntl(fd, F_SETSIG, 0) != 0 ||
      ::fcntl(fd, F_SETFL, O_ASYNC | O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  g_fd = fd;
  return true;
}

}  // namespace

void watch_journal(const std::string &path) {
  std::lock_guard guard(g_mutex);
  if (!start() || std::find(g_watched.begin(), g_watched.end(), path) != g_watched.end()) return;
  kv::dos::count_syscalls();
  if (::inotify_add_watch(g_fd, path.c_str(), IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_DONT_FOLLOW) < 0) return;
  g_watched.push_back(path);
}

bool journals_changed() {
  if (g_changed == 0) return false;
  std::lock_guard guard(g_mutex);
  g_changed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (g_fd >= 0) {
    alignas(inotify_event) char buf[4096];
    for (;;) {
      kv::dos::count_syscalls();
      if (::read(g_fd, buf, sizeof buf) <= 0) break;
    }
  }
  // Watches of files that lost their names are made again as they are
  // opened again.
  g_watched.clear();
  if (g_fd >= 0) {
    ::close(g_fd);
    g_fd = -1;
    g_tried = false;
  }
  return true;
}

}  // namespace kv::journal
