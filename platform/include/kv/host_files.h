// The host side of open handles, for the runtime's rollback journal: it
// names the files an operation changes by their host paths, which every
// program finds whatever its drive letters.
#pragma once

#include <os2dos.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace kv::dos {

// The absolute host path of the file open on handle; nullopt for the printer,
// a closed handle, or a file whose path can no longer be resolved.
std::optional<std::string> handle_host_path(HFILE handle);
// The same into out (whose space is reused): false where the other gives
// nullopt.
bool handle_host_path(HFILE handle, std::string &out);

// The host descriptor of handle (for fsync and ftruncate); -1 when none.
int handle_descriptor(HFILE handle);

// Whether the host descriptor fd lies on a network or FUSE file system, or
// one not known to be local (one call): there the page cache and any
// mapping need not show what other machines write, so side files are read
// with a fresh descriptor under the lock.
bool descriptor_on_remote_file_system(int fd);

// The size of the file open on handle, asked of the system (one call);
// nullopt for a closed handle or when the system cannot tell.
std::optional<unsigned long long> handle_file_size(HFILE handle);

// The end of the furthest write (DosWrite) made through handle since the
// last mark_writes (0: none), which tells a writer how far it made its file
// grow without asking the system; nullopt when the file was cut short since
// (note_cut), or the handle is closed.
void mark_writes(HFILE handle);
std::optional<unsigned long long> written_end(HFILE handle);
void note_cut(HFILE handle);

// Opens a side file (a journal, a marker, a shared state) at path with
// flags (O_CREAT makes it with mode), never through a symbolic link, and
// keeps it only when it is a regular file (O_NONBLOCK: a FIFO in its place
// does not make the open wait); st gets its status. A link put in its place
// would otherwise have every writer store into whatever it points at. The
// descriptor, or -1 with errno set (ELOOP for a link, or anything but a
// regular file).
int open_side_path(const std::string &path, int flags, mode_t mode, struct stat &st);

}  // namespace kv::dos
