// Which file systems count as remote (file_systems.h).
#include "file_systems.h"

#include <kv/host_files.h>
#include <sys/vfs.h>

#include "host_calls.h"

namespace kv::dos {
namespace {

// File systems whose files every program on this machine reads and writes
// through the one page cache: a shared mapping sees every write the moment
// it is made.
constexpr unsigned long kLocalTypes[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // XFS
    0x9123683E,  // Btrfs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0x794C7630,  // overlayfs
    0x2FC12FC1,  // ZFS
    0xF2F52010,  // F2FS
    0xCA451A4E,  // bcachefs
    0x52654973,  // ReiserFS
    0x3153464A,  // JFS
    0x3434,      // NILFS
    0x4D44,      // FAT
    0x2011BAB0,  // exFAT
    0x5346544E,  // NTFS
    0x7366746E,  // NTFS (ntfs3)
    0x4244,      // HFS
    0x482B,      // HFS+
    0x15013346,  // UDF
    0x9660,      // ISO 9660
    0x73717368,  // SquashFS
    0xE0F5E1E2,  // EROFS
    0xF15F,      // eCryptfs
    0x137F,      // Minix
    0x138F,      // Minix (30-character names)
    0x2468,      // Minix 2
    0x2478,      // Minix 2 (30-character names)
    0x4D5A,      // Minix 3
};

// Named for the reader: network, cluster and FUSE file systems. Every type
// not in kLocalTypes counts as remote all the same.
constexpr unsigned long kRemoteTypes[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x564C,      // NCP
    0x73757245,  // Coda
    0x65735546,  // FUSE
    0x01021997,  // 9P
    0x00C36400,  // Ceph
    0x5346414F,  // AFS
    0x6B414653,  // AFS (kAFS)
    0x0BD00BD0,  // Lustre
    0x47504653,  // GPFS
    0x19830326,  // BeeGFS
    0x20030528,  // OrangeFS
    0x01161970,  // GFS2
    0x7461636F,  // OCFS2
    0x786F4256,  // vboxsf
};

}  // namespace

bool is_remote_type(unsigned long type) {
  for (const unsigned long remote : kRemoteTypes)
    if (type == remote) return true;
  for (const unsigned long local : kLocalTypes)
    if (type == local) return false;
  return true;  // not known to be local: not trusted
}

bool on_remote_file_system(int fd) {
  struct statfs fs {};
  host::count_calls();
  if (::fstatfs(fd, &fs) != 0) return true;  // not known: not trusted
  return is_remote_type(static_cast<unsigned long>(fs.f_type));
}

bool descriptor_on_remote_file_system(int fd) { return on_remote_file_system(fd); }

}  // namespace kv::dos
