// Finding the host file of a qualified OS/2 path: each name is matched
// without regard to case in its directory, and the result must lie inside the
// drive's directory (symbolic links that lead out are refused).
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "os2_path.h"

namespace kv::dos {

struct HostPath {
  std::string entry;               // the directory entry: parent directory + "/" + name
  std::string target;              // what to open: the entry, or where its symbolic link leads
  std::string name;                // the name on disk, or as given when it does not exist
  std::vector<std::string> names;  // every name from the root, spelled as on disk
  bool exists = false;
  bool is_root = false;
  struct stat st {};  // of the target, when it exists
};

// Fails with ERROR_NOT_READY (drive unmapped or its directory missing),
// ERROR_PATH_NOT_FOUND (a directory on the way is missing) or
// ERROR_ACCESS_DENIED (the path leads outside the drive, or the host refuses).
APIRET resolve(const Os2Path &path, HostPath &out);

}  // namespace kv::dos
