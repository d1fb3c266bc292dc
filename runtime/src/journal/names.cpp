/*
 * Makes names relative to a file's folder, turns them back into absolute paths, and opens them.
 * relative_name and joined work on text alone and undo each other for absolute paths without
 * links. open_beneath works on the file system instead: it lets valid_name judge the name first,
 * then walks it one folder descriptor at a time. Failed opens are sorted by errno into the few
 * outcomes of Opened.
 */
#include "journal/names.h"

#include <fcntl.h>
#include <kv/dos_calls.h>
#include <kv/host_files.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kv::journal {
namespace {

constexpr std::size_t kMaxName = 4096;

// Reads errno as the failed call left it, so it must run before a close or other call that may
// overwrite it.
Opened from_errno() {
  switch (errno) {
    case ENOENT:
    case ENOTDIR: return Opened::missing;
    case ELOOP:
    case EMLINK:
    case ENXIO:
    case EISDIR: return Opened::not_regular;
    default: return Opened::refused;
  }
}

// A regular file, else closed. Opened with O_NONBLOCK so that a FIFO put
// in its place never makes the open wait; a regular file's reads and
// writes do not heed it.
Opened keep_regular(int got, int &fd) {
  struct stat st {};
  kv::dos::count_syscalls();
  if (::fstat(got, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(got);
    return Opened::not_regular;
  }
  fd = got;
  return Opened::ok;
}

}  // namespace

std::string_view folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  // A slash at position 0 is kept, so the folder of "/C.DBF" is "/" and not empty.
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string_view leaf_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void relative_name(std::string_view from, std::string_view target, std::string &out) {
  out.clear();
  std::string_view a = folder_of(from), b = folder_of(target);
  if (a == b) {
    out.assign(leaf_of(target));
    return;
  }
  // The longest common run of whole folders.
  std::size_t common = 0;
  // From "/a/b/C.DBF" to "/a/d/X.IDX", both folders have a boundary at 0 and 2 and differ at 3, so
  // common is 2. One slash is left in "/a/b" from there, which gives "../d/X.IDX". Noting only
  // shared boundaries keeps "/a/b" from matching half of "/a/bc".
  for (std::size_t i = 0; i <= a.size() && i <= b.size(); ++i) {
    const bool a_end = i == a.size() || a[i] == '/';
    const bool b_end = i == b.size() || b[i] == '/';
    if (a_end && b_end) common = i;
    if (i == a.size() || i == b.size() || a[i] != b[i]) break;
  }
  for (std::size_t i = common; i < a.size(); ++i)
    if (a[i] == '/') out.append("../");
  std::string_view rest = target.substr(common);
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  out.append(rest);
}

bool valid_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxName || name.front() == '/' || name.back() == '/') return false;
  bool ups = true;  // still among the leading ".."
  std::size_t at = 0;
  while (at <= name.size()) {
    std::size_t end = name.find('/', at);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(at, end - at);
    if (part.empty() || part == "." || part.find('\0') != std::string_view::npos) return false;
    if (part == "..") {
      // Refuses "a/../b", where ".." follows a plain name, and a name ending in "..", which would
      // stand for a folder.
      if (!ups || end == name.size()) return false;
    } else {
      ups = false;
    }
    at = end + 1;
  }
  return true;
}

std::string joined(std::string_view from, std::string_view name) {
  std::string dir(folder_of(from));
  while (name.substr(0, 3) == "../") {
    name.remove_prefix(3);
    const std::size_t slash = dir.rfind('/');
    // Going up from the root stays at "/".
    dir.resize(slash == 0 || slash == std::string::npos ? 1 : slash);
  }
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  dir.append(name);
  return dir;
}

Opened open_beneath(int dir_fd, std::string_view name, int flags, mode_t mode, int &fd) {
  fd = -1;
  if (!valid_name(name)) return Opened::not_regular;
  std::vector<int> opened;
  // Closes only the folders opened on the way; dir_fd stays the caller's.
  const auto close_all = [&] {
    for (int f : opened) ::close(f);
  };
  int at = dir_fd;
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = name.find('/', from);
    const std::string part(name.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
    if (slash == std::string_view::npos) {
      kv::dos::count_syscalls();
      const int got = ::openat(at, part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
      const Opened why = got < 0 ? from_errno() : keep_regular(got, fd);
      close_all();
      return why;
    }
    // ".." goes up from the folder itself, never through a link.
    kv::dos::count_syscalls();
    const int next = ::openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // With O_DIRECTORY and O_NOFOLLOW a symbolic link fails with ENOTDIR, which from_errno would
      // report as missing.
      const Opened why = errno == ENOTDIR ? Opened::not_regular : from_errno();
      close_all();
      return why;
    }
    opened.push_back(next);
    at = next;
    from = slash + 1;
  }
}

Opened open_side_file(const std::string &path, int flags, mode_t mode, int &fd) {
  struct stat st {};
  fd = kv::dos::open_side_path(path, flags, mode, st);
  return fd >= 0 ? Opened::ok : from_errno();
}

}  // namespace kv::journal
