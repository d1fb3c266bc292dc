#include "drive_table.h"

#include <unistd.h>

#include <cstdlib>

#include "host_calls.h"

namespace kv::dos {
namespace {

std::string absolute(const std::string &dir) {
  if (!dir.empty() && dir.front() == '/') return dir;
  std::string base = "/";
  if (char *cwd = getcwd(nullptr, 0)) {
    base = cwd;
    std::free(cwd);
  }
  return base + "/" + dir;
}

// The canonical form of a drive's directory, so that containment checks can
// compare host paths; a directory that does not exist (yet) is kept as given
// and behaves as an empty drive until it appears.
std::string canonical_root(const std::string &dir) {
  std::string path = absolute(dir);
  if (auto real = host::realpath(path)) return *real;
  return path;
}

DriveTable make_table() {
  DriveTable table;
  if (char *cwd = getcwd(nullptr, 0)) {
    table.drives[2].root = canonical_root(cwd);
    std::free(cwd);
  }
  std::string name = "KORVANE_DRIVE_A";
  for (int d = 0; d < drive_count; ++d) {
    name.back() = static_cast<char>('A' + d);
    const char *value = std::getenv(name.c_str());
    if (value != nullptr && *value != '\0') table.drives[d].root = canonical_root(value);
  }
  return table;
}

const std::vector<std::string> &current_of(int drive) { return drive_table().drives[drive].current; }

}  // namespace

std::mutex &layer_mutex() {
  static std::mutex mutex;
  return mutex;
}

DriveTable &drive_table() {
  static DriveTable table = make_table();
  return table;
}

void reset_drive_table() { drive_table() = make_table(); }

void map_drive(int drive, const std::optional<std::string> &host_dir) {
  Drive &d = drive_table().drives[drive];
  d.root = host_dir ? std::optional(canonical_root(*host_dir)) : std::nullopt;
  d.current.clear();
}

APIRET qualify_path(std::string_view text, Os2Path &out) {
  return qualify(text, drive_table().default_drive, current_of, out);
}

}  // namespace kv::dos
