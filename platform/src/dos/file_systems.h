// What the host's file system of an open descriptor allows.
#pragma once

namespace kv::dos {

// Whether fd lies on a network file system, where a shared mapping need not
// see what other machines write (true too when it cannot be told).
bool on_remote_file_system(int fd);

// Whether a file system of this type (statfs f_type) may be written by
// programs whose writes this machine's page cache does not see as they are
// made: the network and cluster file systems, FUSE (its daemon writes the
// files it serves with calls of its own, beside any mapping), and every
// type not known to be a local disk or memory file system.
bool is_remote_type(unsigned long type);

}  // namespace kv::dos
