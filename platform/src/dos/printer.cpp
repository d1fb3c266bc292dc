#include "printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "drive_table.h"
#include "host_calls.h"
#include "host_errors.h"
#include "host_resolve.h"
#include "kv/display.h"

namespace kv::dos {
namespace {

APIRET open_append(const std::string &path, bool create_new, int &fd) {
  int flags = O_WRONLY | O_APPEND | (create_new ? O_CREAT | O_EXCL : 0);
  fd = host::open(path, flags);
  return fd < 0 ? from_errno(errno, ERROR_ACCESS_DENIED) : NO_ERROR;
}

// PRN.TXT in the root of C:, found without regard to case like any file.
APIRET open_default_printer_file(int &fd) {
  Os2Path path{2, {"PRN.TXT"}};
  HostPath host_file;
  if (APIRET rc = resolve(path, host_file)) return rc;
  if (host_file.exists && !S_ISREG(host_file.st.st_mode)) return ERROR_ACCESS_DENIED;
  return open_append(host_file.exists ? host_file.target : host_file.entry, !host_file.exists, fd);
}

// How long DosClose waits for a printer command to end before it leaves it
// to finish on its own.
constexpr auto kCloseWait = std::chrono::milliseconds(500);

}  // namespace

struct PrinterJob {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::string> chunks;
  FILE *pipe = nullptr;
  bool closing = false;
  bool done = false;
  bool failed = false;  // output was lost or the command failed
};

namespace {

// The feeding thread: writes what was queued, then closes the pipe and
// waits for the command.
void feed(std::shared_ptr<PrinterJob> job) {
  // A command that stops reading makes the write fail (EPIPE) instead of
  // ending the program; SIGPIPE goes to the thread that wrote.
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, nullptr);
  for (;;) {
    std::unique_lock guard(job->m);
    job->cv.wait(guard, [&] { return !job->chunks.empty() || job->closing; });
    if (job->chunks.empty()) break;
    std::string chunk = std::move(job->chunks.front());
    job->chunks.pop_front();
    const bool failed = job->failed;
    guard.unlock();
    if (!failed && std::fwrite(chunk.data(), 1, chunk.size(), job->pipe) != chunk.size()) {
      std::lock_guard again(job->m);
      job->failed = true;
    }
  }
  const bool flushed = std::fflush(job->pipe) == 0 && !std::ferror(job->pipe);
  const int status = pclose(job->pipe);
  const bool ran_well = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::lock_guard guard(job->m);
  job->pipe = nullptr;
  if (!flushed || !ran_well) job->failed = true;
  job->done = true;
  job->cv.notify_all();
}

}  // namespace

// A job larger than this reaches the display's copy only up to here.
constexpr std::size_t kMaxPrintCopy = 16u << 20;

APIRET open_printer(OpenFile &file) {
  file.kind = OpenFile::Kind::printer;
  file.can_write = true;
  file.copies_print_job = display::print_jobs_wanted();
  const char *setting = std::getenv("KORVANE_PRINTER");
  if (setting == nullptr || *setting == '\0') return open_default_printer_file(file.fd);
  if (*setting != '|') {
    struct stat st {};
    bool exists = host::stat(setting, &st) == 0;
    return open_append(setting, !exists, file.fd);
  }
  std::string command = setting + 1;
  if (command.find_first_not_of(' ') == std::string::npos) return ERROR_NOT_READY;
  host::count_calls(3);  // pipe, clone, exec
  file.pipe = popen(command.c_str(), "we");
  if (file.pipe == nullptr) return from_errno(errno, ERROR_NOT_READY);
  file.job = std::make_shared<PrinterJob>();
  file.job->pipe = file.pipe;
  std::thread(feed, file.job).detach();
  return NO_ERROR;
}

APIRET write_printer(OpenFile &file, const void *data, ULONG size, ULONG &written) {
  written = 0;
  if (file.copies_print_job && file.print_copy.size() < kMaxPrintCopy) {
    file.print_copy.append(static_cast<const char *>(data),
                           std::min<std::size_t>(size, kMaxPrintCopy - file.print_copy.size()));
  }
  if (file.job) {
    std::lock_guard guard(file.job->m);
    if (file.job->failed) return ERROR_WRITE_FAULT;  // the command stopped reading
    file.job->chunks.emplace_back(static_cast<const char *>(data), size);
    file.job->cv.notify_all();
    written = size;
    return NO_ERROR;
  }
  const char *bytes = static_cast<const char *>(data);
  while (written < size) {
    ssize_t n = host::write(file.fd, bytes + written, size - written);
    if (n <= 0) return from_errno(n < 0 ? errno : ENOSPC, ERROR_WRITE_FAULT);
    written += static_cast<ULONG>(n);
  }
  return NO_ERROR;
}

APIRET close_printer(OpenFile &file) {
  if (file.copies_print_job) {
    file.copies_print_job = false;
    display::offer_print_job(file.print_copy);
    file.print_copy = std::string();
  }
  if (file.job) {
    const std::shared_ptr<PrinterJob> job = std::move(file.job);
    file.pipe = nullptr;
    std::unique_lock guard(job->m);
    job->closing = true;
    job->cv.notify_all();
    host::count_calls(2);  // close, wait
    // A command still running after the wait finishes on its own; the
    // program goes on.
    if (!job->cv.wait_for(guard, kCloseWait, [&] { return job->done; })) return NO_ERROR;
    return job->failed ? ERROR_WRITE_FAULT : NO_ERROR;
  }
  int rc = host::close(file.fd);
  file.fd = -1;
  return rc == 0 ? NO_ERROR : ERROR_WRITE_FAULT;
}

}  // namespace kv::dos
