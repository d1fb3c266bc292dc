/*
 * Makes the layer's system calls and adds each attempt to one process-wide counter. Most wrappers
 * hand their call to retrying, which counts it, runs it and repeats it on EINTR; close and
 * realpath run once. Counting goes through count_calls, which skips threads that have opted out.
 * The counter is relaxed: it orders no other memory, so a reading taken while other threads work
 * is only a moment's total.
 */
#include "host_calls.h"

#include <fcntl.h>
#include <kv/dos_calls.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace kv::dos {
namespace {
std::atomic<unsigned long long> syscalls{0};
// Set per thread and never cleared here, so opting out lasts for the thread's life.
thread_local bool t_uncounted = false;
}  // namespace

unsigned long long syscall_count() { return syscalls.load(std::memory_order_relaxed); }
void reset_syscall_count() { syscalls.store(0, std::memory_order_relaxed); }
// Adds even on a thread that opted out, unlike host::count_calls.
void count_syscalls(unsigned long long n) { syscalls.fetch_add(n, std::memory_order_relaxed); }

namespace host {

void count_calls(unsigned long long n) {
  if (!t_uncounted) syscalls.fetch_add(n, std::memory_order_relaxed);
}

void leave_calls_uncounted() { t_uncounted = true; }

namespace {
// Runs one system call, counting each attempt, again while it is interrupted.
template <typename Call>
auto retrying(Call call) {
  for (;;) {
    count_calls();
    auto rc = call();
    // errno means something only after -1, and must be read before another call can change it.
    if (rc != -1 || errno != EINTR) return rc;
  }
}
}  // namespace

int open(const std::string &path, int flags, mode_t mode) {
  return retrying([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
}
int close(int fd) {
  count_calls();
  return ::close(fd);  // never retried: the descriptor is gone either way
}
ssize_t pread(int fd, void *buf, size_t n, off_t offset) {
  return retrying([&] { return ::pread(fd, buf, n, offset); });
}
ssize_t pwrite(int fd, const void *buf, size_t n, off_t offset) {
  return retrying([&] { return ::pwrite(fd, buf, n, offset); });
}
// A short count is returned as it is; only an interruption before any byte was written is retried.
ssize_t write(int fd, const void *buf, size_t n) {
  return retrying([&] { return ::write(fd, buf, n); });
}
int ftruncate(int fd, off_t size) {
  return retrying([&] { return ::ftruncate(fd, size); });
}
int fstat(int fd, struct stat *st) {
  return retrying([&] { return ::fstat(fd, st); });
}
off_t size_of(int fd) {
  return retrying([&] { return ::lseek(fd, 0, SEEK_END); });
}
int lstat(const std::string &path, struct stat *st) {
  return retrying([&] { return ::lstat(path.c_str(), st); });
}
int stat(const std::string &path, struct stat *st) {
  return retrying([&] { return ::stat(path.c_str(), st); });
}
// A blocking cmd would resume after a signal, so wait_for_lock, which needs EINTR to notice its
// deadline, calls fcntl directly.
int fcntl_lock(int fd, int cmd, struct flock *fl) {
  return retrying([&] { return ::fcntl(fd, cmd, fl); });
}
int unlink(const std::string &path) {
  return retrying([&] { return ::unlink(path.c_str()); });
}
int mkdir(const std::string &path) {
  return retrying([&] { return ::mkdir(path.c_str(), 0777); });
}
int rmdir(const std::string &path) {
  return retrying([&] { return ::rmdir(path.c_str()); });
}
std::optional<std::string> realpath(const std::string &path) {
  count_calls();
  // Given a null buffer, realpath allocates the result, which must be freed here.
  char *resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  std::free(resolved);
  return result;
}
void sleep_ms(unsigned long ms) {
  count_calls();
  if (ms == 0) {
    sched_yield();
    return;
  }
  // 2500 ms becomes 2 s and 500000000 ns. An interrupted nanosleep writes the remainder back into
  // left, so the repeat sleeps only what is still due.
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) == -1 && errno == EINTR) count_calls();
}

}  // namespace host
}  // namespace kv::dos
