// side_words and map_side_file: small files beside ours, mapped shared.
#include <fcntl.h>
#include <cerrno>
#include <kv/file_views.h>
#include <kv/host_files.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "drive_table.h"
#include "file_systems.h"
#include "handle_table.h"
#include "host_calls.h"

namespace kv::dos {
namespace {

// Opens (making it with `mode` when missing, if create) and maps the side file at
// path. Where it cannot be written, an existing one long enough is mapped
// for reading. The space is allocated before it is mapped: a store into a
// page the disk has no room for would raise SIGBUS. Never through a link,
// only a regular file (open_side_path).
SideWords map_path(const std::string &path, std::size_t bytes, mode_t mode, gid_t group, bool create) {
  bool writable = true;
  struct stat st {};
  int fd = open_side_path(path, O_RDWR | (create ? O_CREAT : 0), mode, st);
  if (fd < 0) {
    if (!create || errno == ELOOP) return {};
    writable = false;
    fd = open_side_path(path, O_RDONLY, 0, st);
    if (fd < 0) return {};
  }
  bool ok = !on_remote_file_system(fd);
  if (ok && static_cast<std::size_t>(st.st_size) < bytes) {
    host::count_calls();
    ok = writable && ::posix_fallocate(fd, 0, static_cast<off_t>(bytes)) == 0;
    // Made here: it gets the file's group and permissions (as far as this
    // program may give them, whatever its umask), so that whoever may write
    // the file may write it too.
    if (ok && group != static_cast<gid_t>(-1)) {
      host::count_calls(2);
      if (st.st_gid != group) (void)::fchown(fd, static_cast<uid_t>(-1), group);
      (void)::fchmod(fd, mode);
    }
  }
  void *at = MAP_FAILED;
  if (ok) {
    host::count_calls();
    at = ::mmap(nullptr, bytes, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
  }
  host::close(fd);  // the mapping stays
  if (at == MAP_FAILED) return {};
  return SideWords{static_cast<unsigned char *>(at), writable};
}

}  // namespace

SideView::~SideView() {
  if (base != nullptr) {
    host::count_calls();
    ::munmap(base, bytes);
  }
}

SideWords side_words(HFILE handle, const char *suffix, std::size_t bytes) {
  std::lock_guard guard(layer_mutex());
  OpenFile *file = find_handle(handle);
  if (file == nullptr || file->kind != OpenFile::Kind::file || file->host_name.empty()) return {};
  SideView &side = file->side;
  if (side.state == SideView::State::untried) {
    side.state = SideView::State::refused;
    struct stat st {};
    // Whoever may write the file may write its side file.
    const bool known = host::fstat(file->fd, &st) == 0;
    const mode_t mode = known ? (st.st_mode & 0666) : 0644;
    const gid_t group = known ? st.st_gid : static_cast<gid_t>(-1);
    const std::string *path = absolute_host_name(*file);
    if (path == nullptr) return {};
    const SideWords words = map_path(*path + suffix, bytes, mode, group, true);
    if (words.base == nullptr) return {};
    side.base = words.base;
    side.bytes = bytes;
    side.writable = words.writable;
    side.state = SideView::State::mapped;
  }
  if (side.state != SideView::State::mapped) return {};
  return SideWords{side.base, side.writable};
}

SideWords mapped_side_words(HFILE handle, std::size_t bytes) {
  std::lock_guard guard(layer_mutex());
  const OpenFile *file = find_handle(handle);
  if (file == nullptr || file->side.state != SideView::State::mapped || file->side.bytes < bytes) return {};
  return SideWords{file->side.base, file->side.writable};
}

SideWords map_side_file(const std::string &path, std::size_t bytes) {
  return map_path(path, bytes, 0644, static_cast<gid_t>(-1), false);
}

void unmap_side_file(SideWords words, std::size_t bytes) {
  if (words.base == nullptr) return;
  host::count_calls();
  ::munmap(words.base, bytes);
}

}  // namespace kv::dos
