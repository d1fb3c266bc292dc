// A FUSE mount of a folder (bindfs, with its locks passed on to the folder),
// so that a test can run a program on a FUSE file system beside programs
// working on the folder itself.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kvtest {

class FuseMount {
 public:
  FuseMount() = default;
  FuseMount(const FuseMount &) = delete;
  FuseMount &operator=(const FuseMount &) = delete;
  ~FuseMount() { unmount(); }

  // Why no mount could be made where FUSE is not there (no /dev/fuse, the
  // mount refused): empty when mounted. A missing bindfs is a fault of the
  // machine's set-up (scripts/install-deps), not a reason to skip.
  std::string mount(const std::filesystem::path &folder) {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse is not available";
    std::string pattern = (std::filesystem::temp_directory_path() / "kvfuse-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return "no folder for the mount";
    point_ = pattern;
    // --multithreaded: lock forwarding needs it (a lock waited for would
    // stop the one thread that serves every request).
    const std::string command = "bindfs --multithreaded --enable-lock-forwarding '" + folder.string() + "' '" +
                                point_.string() + "' 2>/dev/null";
    const int rc = std::system(command.c_str());
    struct statfs fs {};
    if (rc == 0 && ::statfs(point_.c_str(), &fs) == 0 && static_cast<unsigned long>(fs.f_type) == kFuseMagic) return "";
    std::filesystem::remove(point_);
    point_.clear();
    return "the FUSE mount was refused";
  }
  const std::filesystem::path &point() const { return point_; }

  void unmount() {
    if (point_.empty()) return;
    const std::string command =
        "fusermount -u -z '" + point_.string() + "' 2>/dev/null || umount -l '" + point_.string() + "' 2>/dev/null";
    (void)std::system(command.c_str());
    std::error_code ignored;
    std::filesystem::remove(point_, ignored);
    point_.clear();
  }

 private:
  static constexpr unsigned long kFuseMagic = 0x65735546;

  std::filesystem::path point_;
};

inline bool bindfs_installed() { return std::system("command -v bindfs >/dev/null 2>&1") == 0; }

}  // namespace kvtest
