// Opening the files named on kvtool's command line.
#pragma once

#include <os2.h>

#include <optional>
#include <string_view>

namespace kvtool {

// Opens an existing file read/write with no sharing restriction, the way the
// library's programs open their files. A host path is reached through a
// drive letter of its own; an OS/2 path (with drive letter) is used as given.
// A file named on the command line: an OS/2 path, or a host path whose
// directory is mapped to a drive. read_only for commands that only read, so
// that they work on read-only files.
std::optional<HFILE> open_existing(std::string_view path, bool read_only = false);
// A file a form or set file names: an OS/2 name, resolved through the drive
// mapping exactly as korvane resolves it (never as a host path).
std::optional<HFILE> open_listed(std::string_view name, bool read_only = false);

// Closes the file when it goes out of scope.
class OpenFile {
 public:
  explicit OpenFile(HFILE handle) : handle(handle) {}
  ~OpenFile() { DosClose(handle); }
  OpenFile(const OpenFile &) = delete;  // one owner, one close
  OpenFile &operator=(const OpenFile &) = delete;

  const HFILE handle;
};

}  // namespace kvtool
