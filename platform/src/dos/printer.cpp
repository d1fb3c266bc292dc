#include "printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "drive_table.h"
#include "host_calls.h"
#include "host_errors.h"
#include "host_resolve.h"

namespace kv::dos {
namespace {

// A command that ends before reading all its input must not kill the
// program with SIGPIPE: the signal is held back while we write to the pipe
// and a pending one is discarded, so the write just fails.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_only_);
    sigaddset(&pipe_only_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_only_, &old_mask_);
  }
  ~SigpipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      timespec none{0, 0};
      sigtimedwait(&pipe_only_, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld &) = delete;
  SigpipeHeld &operator=(const SigpipeHeld &) = delete;

 private:
  sigset_t pipe_only_{};
  sigset_t old_mask_{};
  bool was_pending_ = false;
};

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

}  // namespace

APIRET open_printer(OpenFile &file) {
  file.kind = OpenFile::Kind::printer;
  file.can_write = true;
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
  return file.pipe == nullptr ? from_errno(errno, ERROR_NOT_READY) : NO_ERROR;
}

APIRET write_printer(OpenFile &file, const void *data, ULONG size, ULONG &written) {
  written = 0;
  if (file.pipe != nullptr) {
    SigpipeHeld held;
    written = static_cast<ULONG>(std::fwrite(data, 1, size, file.pipe));
    return written == size ? NO_ERROR : ERROR_WRITE_FAULT;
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
  if (file.pipe != nullptr) {
    SigpipeHeld held;
    // ferror: any earlier write that failed lost output too.
    bool flushed = std::fflush(file.pipe) == 0 && !std::ferror(file.pipe);
    host::count_calls(2);  // close, wait
    int status = pclose(file.pipe);
    file.pipe = nullptr;
    bool ran_well = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return flushed && ran_well ? NO_ERROR : ERROR_WRITE_FAULT;
  }
  int rc = host::close(file.fd);
  file.fd = -1;
  return rc == 0 ? NO_ERROR : ERROR_WRITE_FAULT;
}

}  // namespace kv::dos
