// The C++ helpers of kv/drives.h.
#include <kv/drives.h>

#include "drive_table.h"
#include "host_calls.h"
#include "host_resolve.h"

namespace kv::dos {
namespace {

// Folds ASCII letters to upper case and returns a zero-based index, so 'c' and 'C' both give 2.
std::optional<int> drive_of(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return letter - 'A';
}

bool has_drive_prefix(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && drive_of(path[0]).has_value();
}

}  // namespace

// For a missing file the result is the entry where it would be created; every failure code becomes
// nullopt.
std::optional<std::string> host_path(std::string_view os2_path) {
  std::lock_guard guard(layer_mutex());
  if (os2_path.size() >= CCHMAXPATH) return std::nullopt;
  Os2Path path;
  if (qualify_path(os2_path, path) != NO_ERROR) return std::nullopt;
  HostPath host_file;
  if (resolve(path, host_file) != NO_ERROR) return std::nullopt;
  return host_file.exists ? host_file.target : host_file.entry;
}

bool set_drive(char letter, std::optional<std::string> host_dir) {
  auto drive = drive_of(letter);
  if (!drive) return false;
  std::lock_guard guard(layer_mutex());
  // An empty string unmaps the drive; passed on, it would be resolved to the working directory.
  if (host_dir && host_dir->empty()) host_dir.reset();
  map_drive(*drive, host_dir);
  return true;
}

void reset_drives() {
  std::lock_guard guard(layer_mutex());
  reset_drive_table();
}

std::optional<std::string> drive_root(char letter) {
  auto drive = drive_of(letter);
  if (!drive) return std::nullopt;
  std::lock_guard guard(layer_mutex());
  return drive_table().drives[*drive].root;
}

// May change the drive table: when no drive has the file's directory as its root, a free letter is
// mapped to it and stays mapped. With D: at /data, /data/x becomes D:\x.
std::optional<std::string> os2_path_for(std::string_view path) {
  if (has_drive_prefix(path)) return std::string(path);
  auto slash = path.rfind('/');
  std::string_view dir = ".", name = path;
  if (slash != std::string_view::npos) {
    dir = slash == 0 ? std::string_view("/") : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
  // The name must be one valid OS/2 name in the root of a drive.
  Os2Path probe;
  // Works on a fixed drive 0 without the drive table, so it can run before the lock. Comparing the
  // result with the input rejects a name that qualifying would alter.
  if (qualify(name, 0, nullptr, probe) != NO_ERROR || probe.names.size() != 1 || probe.names[0] != name) {
    return std::nullopt;
  }
  // Roots are stored in canonical form, so the directory must be too for the comparison to match.
  auto real = host::realpath(std::string(dir));
  if (!real) return std::nullopt;
  std::lock_guard guard(layer_mutex());
  auto &drives = drive_table().drives;
  std::optional<int> chosen;
  // The lowest letter wins if several share the directory.
  for (int d = 0; d < drive_count && !chosen; ++d) {
    if (drives[d].root == *real) chosen = d;
  }
  // Free letters are taken from the end of the alphabet, leaving the low ones for explicit
  // mappings.
  for (int d = drive_count - 1; d >= 0 && !chosen; --d) {
    if (!drives[d].root) chosen = d;
  }
  if (!chosen) return std::nullopt;
  if (!drives[*chosen].root) map_drive(*chosen, *real);
  std::string os2_name(1, static_cast<char>('A' + *chosen));
  os2_name += ":\\";
  os2_name += name;
  return os2_name;
}

}  // namespace kv::dos
