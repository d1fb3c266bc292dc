#include "host_resolve.h"

#include <dirent.h>

#include <cerrno>
#include <optional>

#include "drive_table.h"
#include "host_calls.h"

namespace kv::dos {
namespace {

bool inside(const std::string &root, const std::string &path) {
  if (root == "/") return true;
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

// too_large: the entry is there, but a 32-bit program cannot describe its size.
enum class Found { yes, no, error, too_large };

// The entry of dir that matches name: the exact spelling when it exists,
// else the first match without regard to case (in byte order, so that the
// choice does not depend on the order of the directory).
Found find_entry(const std::string &dir, const std::string &name, std::string &actual, struct stat &lst) {
  if (host::lstat(dir + "/" + name, &lst) == 0) {
    actual = name;
    return Found::yes;
  }
  if (errno == EOVERFLOW) return Found::too_large;
  if (errno != ENOENT) return errno == ENOTDIR ? Found::no : Found::error;
  host::count_calls(3);  // opendir, getdents, closedir
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return Found::no;
  std::optional<std::string> best;
  while (dirent *e = readdir(d)) {
    std::string_view candidate = e->d_name;
    if (same_name(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  closedir(d);
  if (!best) return Found::no;
  if (host::lstat(dir + "/" + *best, &lst) != 0) return errno == EOVERFLOW ? Found::too_large : Found::no;  // or gone
  actual = *best;
  return Found::yes;
}

}  // namespace

APIRET resolve(const Os2Path &path, HostPath &out) {
  const auto &root = drive_table().drives[path.drive].root;
  if (!root) return ERROR_NOT_READY;
  out = HostPath{};
  std::string dir = *root;
  bool through_link = false;
  auto missing_root = [&] {
    struct stat st {};
    return host::stat(*root, &st) != 0 || !S_ISDIR(st.st_mode);
  };
  if (path.names.empty()) {
    if (missing_root()) return ERROR_NOT_READY;
    out.entry = out.target = dir;
    out.exists = out.is_root = true;
    host::stat(dir, &out.st);
    return NO_ERROR;
  }
  for (std::size_t i = 0; i < path.names.size(); ++i) {
    bool leaf = i + 1 == path.names.size();
    std::string actual;
    struct stat lst {};
    Found found = find_entry(dir, path.names[i], actual, lst);
    if (found == Found::error) return ERROR_ACCESS_DENIED;
    if (found == Found::too_large) return ERROR_FILE_TOO_LARGE;
    if (found == Found::no) {
      if (i == 0 && missing_root()) return ERROR_NOT_READY;
      if (!leaf) return ERROR_PATH_NOT_FOUND;
      out.name = path.names[i];
      out.names.push_back(out.name);
      break;
    }
    struct stat st = lst;
    if (S_ISLNK(lst.st_mode)) {
      through_link = true;
      // A link that leads nowhere cannot be opened, and creating through it
      // would create a file wherever it points.
      if (host::stat(dir + "/" + actual, &st) != 0)
        return errno == EOVERFLOW ? ERROR_FILE_TOO_LARGE : leaf ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
    }
    out.names.push_back(actual);
    if (!leaf) {
      if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
      dir += "/" + actual;
      continue;
    }
    out.name = actual;
    out.exists = true;
    out.st = st;
  }
  out.entry = dir + "/" + out.name;
  out.target = out.entry;
  if (through_link) {
    // Only links can lead out: names on the way are real entries, not "..".
    // Both the directory holding the entry and the entry's target must be inside.
    auto real_dir = host::realpath(dir);
    if (!real_dir || !inside(*root, *real_dir)) return ERROR_ACCESS_DENIED;
    out.entry = out.target = *real_dir + "/" + out.name;
    if (out.exists) {
      auto real_target = host::realpath(out.entry);
      if (!real_target || !inside(*root, *real_target)) return ERROR_ACCESS_DENIED;
      out.target = *real_target;
    }
  }
  return NO_ERROR;
}

}  // namespace kv::dos
