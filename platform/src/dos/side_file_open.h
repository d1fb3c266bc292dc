// Opening a side file (.SHM) the one way every user of it does.
#ifndef KV_DOS_SIDE_FILE_OPEN_H
#define KV_DOS_SIDE_FILE_OPEN_H

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace kv::dos {

// Opens the side file at path with flags (O_CREAT makes it with mode),
// never through a symbolic link, and keeps it only when it is a regular
// file (O_NONBLOCK: a FIFO in its place does not make the open wait); st
// gets its status. A link put in its place would otherwise have every
// writer store into whatever it points at. The descriptor, or -1 with
// errno set (ELOOP for a link, or anything but a regular file).
int open_side_path(const std::string &path, int flags, mode_t mode, struct stat &st);

}  // namespace kv::dos

#endif
