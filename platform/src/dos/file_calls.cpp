// DosOpen, DosClose, DosRead, DosWrite, DosSetFilePtr and DosDelete.
#include <fcntl.h>
#include <os2dos.h>

#include <climits>
#include <memory>

#include "drive_table.h"
#include "fault_points.h"
#include "handle_table.h"
#include "host_calls.h"
#include "host_errors.h"
#include "host_resolve.h"
#include "lease_table.h"
#include "printer.h"
#include "view_writes.h"

namespace kv::dos {
namespace {

constexpr ULONG exists_mask = 0x000F;
constexpr ULONG new_mask = 0x00F0;
constexpr ULONG access_mask = 0x0007;
constexpr ULONG share_mask = 0x0070;

struct OpenRequest {
  ULONG if_exists;  // OPEN_ACTION_*_IF_EXISTS
  bool create;      // OPEN_ACTION_CREATE_IF_NEW
  ULONG access;     // OPEN_ACCESS_*
};

APIRET check_open_flags(ULONG flags, ULONG mode, OpenRequest &req) {
  req.if_exists = flags & exists_mask;
  ULONG if_new = flags & new_mask;
  if ((flags & ~(exists_mask | new_mask)) != 0 || req.if_exists > OPEN_ACTION_REPLACE_IF_EXISTS ||
      (if_new != OPEN_ACTION_FAIL_IF_NEW && if_new != OPEN_ACTION_CREATE_IF_NEW) || flags == 0) {
    return ERROR_INVALID_PARAMETER;
  }
  req.create = if_new == OPEN_ACTION_CREATE_IF_NEW;
  req.access = mode & access_mask;
  if (req.access > OPEN_ACCESS_READWRITE) return ERROR_INVALID_ACCESS;
  // Every sharing mode is accepted, none is enforced: the byte-range locks
  // are what programs sharing our files coordinate with.
  ULONG share = mode & share_mask;
  if (share < OPEN_SHARE_DENYREADWRITE || share > OPEN_SHARE_DENYNONE) return ERROR_INVALID_PARAMETER;
  return NO_ERROR;
}

// Without O_NOATIME every read of an index or data file would also write
// its access time; only the file's owner may ask for that, so for another's
// file the open is made again without it.
int open_without_atime(const std::string &path, int flags) {
  int fd = host::open(path, flags | O_NOATIME, 0666);
  if (fd < 0 && errno == EPERM) fd = host::open(path, flags, 0666);
  return fd;
}

// Opens read-write whenever the host allows it, whatever access was asked
// for, because an exclusive lock needs a descriptor open for writing and a
// shared one a descriptor open for reading; the access asked for is enforced
// by DosRead and DosWrite.
// O_NOFOLLOW: the path was checked to lead to no link, and must not turn
// into one before it is opened.
int open_host_file(const std::string &path, int extra, ULONG access, bool &read_write) {
  extra |= O_NOFOLLOW;
  int fd = open_without_atime(path, O_RDWR | extra);
  read_write = fd >= 0;
  bool refused = fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY);
  if (!refused || access == OPEN_ACCESS_READWRITE || (extra & O_TRUNC)) return fd;
  return open_without_atime(path, (access == OPEN_ACCESS_READONLY ? O_RDONLY : O_WRONLY) | extra);
}

APIRET open_file(std::string_view name, const OpenRequest &req, ULONG size, ULONG attribute, OpenFile &file,
                 ULONG &action) {
  Os2Path path;
  if (APIRET rc = qualify_path(name, path)) return rc;
  HostPath host_file;
  if (APIRET rc = resolve(path, host_file)) return rc;
  int fd = -1;
  bool read_write = true;
  if (host_file.exists) {
    if (host_file.is_root || S_ISDIR(host_file.st.st_mode)) return ERROR_ACCESS_DENIED;
    if (req.if_exists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_FILE_EXISTS;
    bool replace = req.if_exists == OPEN_ACTION_REPLACE_IF_EXISTS;
    fd = open_host_file(host_file.target, replace ? O_TRUNC : 0, req.access, read_write);
    action = replace ? FILE_TRUNCATED : FILE_EXISTED;
  } else {
    if (!req.create) return ERROR_FILE_NOT_FOUND;
    // O_EXCL: never create through a link that appeared meanwhile.
    int fd_mode = (attribute & FILE_READONLY) ? 0444 : 0666;
    fd = host::open(host_file.entry, O_RDWR | O_CREAT | O_EXCL, fd_mode);
    action = FILE_CREATED;
  }
  if (fd < 0) return from_errno(errno, ERROR_ACCESS_DENIED);
  if (action != FILE_EXISTED && size > 0 && host::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    APIRET rc = from_errno(errno, ERROR_DISK_FULL);
    host::close(fd);
    return rc;
  }
  file.fd = fd;
  file.host_name = host_file.exists ? host_file.target : host_file.entry;
  file.can_read = req.access != OPEN_ACCESS_WRITEONLY;
  file.can_write = req.access != OPEN_ACCESS_READONLY;
  file.read_write_fd = read_write;
  return NO_ERROR;
}

APIRET release(OpenFile &file) {
  if (file.kind == OpenFile::Kind::printer) return close_printer(file);
  // Closing the descriptor also drops every lock the handle held.
  return host::close(file.fd) == 0 || errno == EINTR ? NO_ERROR : ERROR_WRITE_FAULT;
}

}  // namespace
}  // namespace kv::dos

using namespace kv::dos;

extern "C" APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
                                   ULONG fsOpenFlags, ULONG fsOpenMode, PVOID) {
  std::lock_guard guard(layer_mutex());
  if (auto rc = injected_failure(Op::open)) return *rc;
  if (phf == nullptr) return ERROR_INVALID_PARAMETER;
  std::string_view name;
  if (APIRET rc = bounded_path(pszFileName, name)) return rc;
  OpenRequest req{};
  if (APIRET rc = check_open_flags(fsOpenFlags, fsOpenMode, req)) return rc;
  auto file = std::make_unique<OpenFile>();
  ULONG action = FILE_EXISTED;
  APIRET rc = is_printer_name(name) ? open_printer(*file) : open_file(name, req, cbFile, ulAttribute, *file, action);
  if (rc != NO_ERROR) {
    if (file->kind == OpenFile::Kind::printer && (file->fd >= 0 || file->pipe != nullptr)) release(*file);
    return rc;
  }
  OpenFile &opened = *file;
  HFILE handle = add_handle(std::move(file));
  if (handle == 0) {
    release(opened);
    return ERROR_TOO_MANY_OPEN_FILES;
  }
  *phf = handle;
  if (pulAction != nullptr) *pulAction = action;
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosClose(HFILE hFile) {
  std::lock_guard guard(layer_mutex());
  if (auto rc = injected_failure(Op::close)) return *rc;
  std::unique_ptr<OpenFile> file = remove_handle(hFile);
  if (!file) return ERROR_INVALID_HANDLE;
  // Its leases end with its other locks when the descriptor goes.
  forget_leases(hFile);
  return release(*file);
}

extern "C" APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
  std::lock_guard guard(layer_mutex());
  if (pcbActual != nullptr) *pcbActual = 0;
  if (auto rc = injected_failure(Op::read)) return *rc;
  OpenFile *file = find_handle(hFile);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  if (pcbActual == nullptr || (pBuffer == nullptr && cbRead > 0)) return ERROR_INVALID_PARAMETER;
  if (!file->can_read || file->kind == OpenFile::Kind::printer) return ERROR_ACCESS_DENIED;
  if (cbRead == 0) return NO_ERROR;
  size_t wanted = cbRead > SSIZE_MAX ? SSIZE_MAX : cbRead;
  // Reading past the end is no error: the count tells how much there was.
  ssize_t got = host::pread(file->fd, pBuffer, wanted, file->position);
  if (got < 0) return from_errno(errno, ERROR_READ_FAULT);
  file->position += got;
  *pcbActual = static_cast<ULONG>(got);
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosWrite(HFILE hFile, const void *pBuffer, ULONG cbWrite, PULONG pcbActual) {
  std::lock_guard guard(layer_mutex());
  if (pcbActual != nullptr) *pcbActual = 0;
  if (auto rc = injected_failure(Op::write)) return *rc;
  OpenFile *file = find_handle(hFile);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  if (pcbActual == nullptr || (pBuffer == nullptr && cbWrite > 0)) return ERROR_INVALID_PARAMETER;
  if (!file->can_write) return ERROR_ACCESS_DENIED;
  if (cbWrite == 0) return NO_ERROR;
  if (file->kind == OpenFile::Kind::printer) return write_printer(*file, pBuffer, cbWrite, *pcbActual);
  // A sole writer's write within the file is a copy into its mapping.
  if (file->sole_writer && write_in_place(*file, pBuffer, cbWrite)) {
    *pcbActual = cbWrite;
    return NO_ERROR;
  }
  const char *bytes = static_cast<const char *>(pBuffer);
  ULONG done = 0;
  // One pwrite writes it all on a sound disk; the loop only finishes a short write.
  while (done < cbWrite) {
    size_t chunk = cbWrite - done > SSIZE_MAX ? SSIZE_MAX : cbWrite - done;
    ssize_t n = host::pwrite(file->fd, bytes + done, chunk, file->position);
    if (n <= 0) {
      *pcbActual = done;
      file->sole_size = -1;  // what a failed write left is not known
      return from_errno(n < 0 ? errno : ENOSPC, ERROR_WRITE_FAULT);
    }
    file->position += n;
    if (file->written_end >= 0 && file->position > file->written_end) file->written_end = file->position;
    done += static_cast<ULONG>(n);
  }
  // The write reached this far: a sole writer's file is at least this long.
  if (file->sole_writer && file->sole_size >= 0 && file->position > file->sole_size) file->sole_size = file->position;
  *pcbActual = done;
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
  std::lock_guard guard(layer_mutex());
  if (auto rc = injected_failure(Op::seek)) return *rc;
  OpenFile *file = find_handle(hFile);
  if (file == nullptr) return ERROR_INVALID_HANDLE;
  // A device has no position; moving on it is harmless and stays at 0.
  if (file->kind == OpenFile::Kind::printer) {
    if (ibActual != nullptr) *ibActual = 0;
    return NO_ERROR;
  }
  off_t base = 0;
  switch (method) {
    case FILE_BEGIN: break;
    case FILE_CURRENT: base = file->position; break;
    case FILE_END: {
      const off_t size = host::size_of(file->fd);
      if (size < 0) return from_errno(errno, ERROR_READ_FAULT);
      if (file->sole_writer) file->sole_size = size;
      base = size;
      break;
    }
    default: return ERROR_INVALID_FUNCTION;
  }
  off_t target = 0;
  if (__builtin_add_overflow(base, static_cast<off_t>(ib), &target)) return ERROR_INVALID_PARAMETER;
  if (target < 0) return ERROR_NEGATIVE_SEEK;
  // A position that LONG cannot hold (a 32-bit program) is not reported cut short.
  if (target > static_cast<off_t>(LONG_MAX)) return ERROR_FILE_TOO_LARGE;
  file->position = target;
  if (ibActual != nullptr) *ibActual = static_cast<ULONG>(target);
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosDelete(PCSZ pszFile) {
  std::lock_guard guard(layer_mutex());
  if (auto rc = injected_failure(Op::delete_file)) return *rc;
  std::string_view name;
  if (APIRET rc = bounded_path(pszFile, name)) return rc;
  if (is_printer_name(name)) return ERROR_ACCESS_DENIED;
  Os2Path path;
  if (APIRET rc = qualify_path(name, path)) return rc;
  HostPath host_file;
  if (APIRET rc = resolve(path, host_file)) return rc;
  if (!host_file.exists) return ERROR_FILE_NOT_FOUND;
  if (host_file.is_root || S_ISDIR(host_file.st.st_mode)) return ERROR_ACCESS_DENIED;
  if (host::unlink(host_file.entry) != 0) return from_errno(errno, ERROR_ACCESS_DENIED);
  return NO_ERROR;
}
