// update_side_file: a side file read and written with calls, fresh each time.
#include <fcntl.h>
#include <kv/file_views.h>
#include <kv/host_files.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "drive_table.h"
#include "handle_table.h"
#include "host_calls.h"

namespace kv::dos {

bool update_side_file(HFILE handle, const char *suffix, std::size_t bytes,
                      const std::function<SideChange(unsigned char *)> &change) {
  std::string path;
  {
    // Held only while the path is built: the wait for the file lock below may be long, and calls
    // needing this mutex go on meanwhile.
    std::lock_guard guard(layer_mutex());
    OpenFile *file = find_handle(handle);
    if (file == nullptr || file->kind != OpenFile::Kind::file) return false;
    const std::string *name = absolute_host_name(*file);
    if (name == nullptr) return false;
    path = *name + suffix;
  }
  struct stat st {};
  const int fd = open_side_path(path, O_RDWR, 0, st);  // never through a link, only a regular file
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = static_cast<off_t>(bytes);
  // An F_OFD lock belongs to this open of the file, so it also excludes other opens in the same
  // process.
  bool ok = host::fcntl_lock(fd, F_OFD_SETLKW, &fl) == 0;
  if (ok) {
    std::vector<unsigned char> words(bytes);
    // A file shorter than bytes counts as a failure: change is not called and nothing is written.
    ok = host::pread(fd, words.data(), bytes, 0) == static_cast<ssize_t>(bytes);
    const SideChange what = ok ? change(words.data()) : SideChange::keep;
    if (what != SideChange::keep) ok = host::pwrite(fd, words.data(), bytes, 0) == static_cast<ssize_t>(bytes);
    if (ok && what == SideChange::write_and_flush) {
      host::count_calls();
      // Flushed while still locked, so the next holder starts from flushed bytes; on failure the
      // result is false although the bytes were written.
      ok = ::fdatasync(fd) == 0;
    }
    fl.l_type = F_UNLCK;
    (void)host::fcntl_lock(fd, F_OFD_SETLK, &fl);
  }
  host::close(fd);
  return ok;
}

}  // namespace kv::dos
