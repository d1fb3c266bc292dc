// Opening a file that is there, by name, as the runtime and the programs do:
// shared with every other program (deny none) and never created. C++ only.
#pragma once

#include <os2.h>

#include <string>

namespace kv::files {

enum class Access : ULONG {
  kReadWrite = OPEN_ACCESS_READWRITE,
  kReadOnly = OPEN_ACCESS_READONLY,
};

// Opens the file of that name if it is there; the default drive stays as it
// is. *handle is 0 unless the open succeeds.
APIRET open_existing(const std::string &path, HFILE *handle, Access access = Access::kReadWrite);

// Whether an open's status says the file, or its folder, is not there.
bool missing(APIRET rc);

// Whether a file of that name is there, also one that cannot be opened
// read-write (read-only, or held by another program): only "not found"
// says it is not.
bool exists(const std::string &path);

// An open file that is closed when it goes out of scope.
class File {
 public:
  File() = default;
  explicit File(HFILE handle) : handle_(handle) {}
  ~File() { close(); }
  File(const File &) = delete;
  File &operator=(const File &) = delete;
  HFILE *out() {
    close();
    return &handle_;
  }
  HFILE get() const { return handle_; }
  bool is_open() const { return handle_ != 0; }
  HFILE release() {
    HFILE h = handle_;
    handle_ = 0;
    return h;
  }
  void close() {
    if (handle_ != 0) DosClose(handle_);
    handle_ = 0;
  }

 private:
  HFILE handle_ = 0;
};

}  // namespace kv::files
