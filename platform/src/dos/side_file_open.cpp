// open_side_path (kv/host_files.h).
#include <kv/host_files.h>

#include <fcntl.h>

#include <cerrno>

#include "host_calls.h"

namespace kv::dos {

int open_side_path(const std::string &path, int flags, mode_t mode, struct stat &st) {
  const int fd = host::open(path, flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) return -1;
  if (host::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
  host::close(fd);
  // Set after the close, which could change errno itself; a failed fstat ends here too and is
  // reported as ELOOP.
  errno = ELOOP;
  return -1;
}

}  // namespace kv::dos
