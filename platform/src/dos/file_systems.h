// What the host's file system of an open descriptor allows.
#ifndef KV_DOS_FILE_SYSTEMS_H
#define KV_DOS_FILE_SYSTEMS_H

namespace kv::dos {

// Whether fd lies on a network file system, where a shared mapping need not
// see what other machines write (true too when it cannot be told).
bool on_remote_file_system(int fd);

}  // namespace kv::dos

#endif
