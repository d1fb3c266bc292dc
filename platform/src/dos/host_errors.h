// Turning a host errno into the return code an OS/2 program expects.
#pragma once

#include <os2dos.h>

#include <cerrno>

namespace kv::dos {

// fallback is the code for errors that have no closer match (a read fault
// for a read, for instance).
inline APIRET from_errno(int err, APIRET fallback) {
  switch (err) {
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case ELOOP: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EOVERFLOW: return ERROR_FILE_TOO_LARGE;
    default: return fallback;
  }
}

}  // namespace kv::dos
