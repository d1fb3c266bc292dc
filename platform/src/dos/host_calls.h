// The system calls of the control-program layer, each one counted, so that
// benchmarks can report how many calls an operation costs. Every wrapper
// retries on EINTR and otherwise returns what the system call returns.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

struct flock;

namespace kv::dos::host {

void count_calls(unsigned long long n = 1);
// The calls of the thread that calls this are no longer counted: a thread of
// the layer's own, whose calls no caller's operation makes.
void leave_calls_uncounted();

int open(const std::string &path, int flags, mode_t mode = 0666);
int close(int fd);
ssize_t pread(int fd, void *buf, size_t n, off_t offset);
ssize_t pwrite(int fd, const void *buf, size_t n, off_t offset);
ssize_t write(int fd, const void *buf, size_t n);
int ftruncate(int fd, off_t size);
int fstat(int fd, struct stat *st);
// The size of the open file, by seeking to its end: unlike fstat it does not
// ask for the file's times, after which the system would store new
// fine-grained times with every later write (a journaled inode update per
// write). The descriptor's own offset is not used by the layer. -1 on failure.
off_t size_of(int fd);
int lstat(const std::string &path, struct stat *st);
int stat(const std::string &path, struct stat *st);
int fcntl_lock(int fd, int cmd, struct flock *fl);
int unlink(const std::string &path);
int mkdir(const std::string &path);
int rmdir(const std::string &path);
// realpath(3): counted as one call although the library makes several.
std::optional<std::string> realpath(const std::string &path);
void sleep_ms(unsigned long ms);

// Waits in the kernel (F_OFD_SETLKW) for the lock fl describes until it is
// granted or the deadline passes (no deadline: until it is granted).
// unsupported: no wait was possible here (the wake signal has another owner,
// no timer, a deadlock reported), so the caller polls instead.
enum class LockWait { locked, timed_out, failed, unsupported };
LockWait wait_for_lock(int fd, struct flock *fl, std::optional<std::chrono::steady_clock::time_point> deadline);

}  // namespace kv::dos::host
