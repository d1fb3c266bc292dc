// Opening the files named on kvtool's command line.
#ifndef KVTOOL_FILES_H
#define KVTOOL_FILES_H

#include <os2.h>

#include <optional>
#include <string_view>

namespace kvtool {

// Opens an existing file read/write with no sharing restriction, the way the
// library's programs open their files. A host path is reached through a
// drive letter of its own; an OS/2 path (with drive letter) is used as given.
std::optional<HFILE> open_existing(std::string_view path);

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

#endif
