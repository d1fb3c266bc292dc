// lock_awaited and locked_elsewhere (kv/lock_waits.h).
#include <fcntl.h>
#include <kv/host_files.h>
#include <kv/lock_waits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host_calls.h"

namespace kv::dos {
namespace {

// The name /proc/locks gives a file: "MAJOR:MINOR:INODE", the device
// numbers in two hexadecimal digits at least.
std::string lock_table_name(int fd) {
  struct stat st {};
  if (host::fstat(fd, &st) != 0) return {};
  char text[64];
  std::snprintf(text, sizeof text, " %02x:%02x:%llu ", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return text;
}

}  // namespace

bool lock_awaited(const std::vector<HFILE> &handles) {
  std::vector<std::string> names;
  for (const HFILE h : handles) {
    const int fd = handle_descriptor(h);
    if (fd < 0) continue;
    std::string name = lock_table_name(fd);
    if (!name.empty()) names.push_back(std::move(name));
  }
  if (names.empty()) return false;
  // Every lock of the system, one a line; a request blocked behind a lock
  // follows it as "N: -> OFDLCK ADVISORY WRITE ...".
  const int fd = host::open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string table;
  char chunk[8192];
  for (;;) {
    host::count_calls();
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    table.append(chunk, static_cast<std::size_t>(n));
  }
  host::close(fd);
  std::size_t at = 0;
  while (at < table.size()) {
    std::size_t end = table.find('\n', at);
    if (end == std::string::npos) end = table.size();
    const std::string_view line(table.data() + at, end - at);
    if (line.find("->") != std::string_view::npos)
      for (const std::string &name : names)
        if (line.find(name) != std::string_view::npos) return true;
    at = end + 1;
  }
  return false;
}

bool locked_elsewhere(HFILE handle, long offset, long bytes) {
  const int fd = handle_descriptor(handle);
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = bytes;
  return host::fcntl_lock(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

}  // namespace kv::dos
