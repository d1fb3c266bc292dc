// A fresh temporary directory per test with drive C: mapped to it (and the
// default disk on C:), plus small helpers to look at the host files.
#pragma once

#include <gtest/gtest.h>
#include <kv/drives.h>
#include <os2.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Gives each test its own host directory and two ways to reach the files in it: through the Dos
// calls under test, on handles, or directly through host streams that bypass them. A test can
// therefore write with one side and check with the other. The handle helpers share the handle's
// file pointer, so reads and writes continue where the last call left it. A derived fixture runs
// this SetUp before opening files and this TearDown after closing them.
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in this string itself, so pattern then holds the real directory
    // name.
    std::string pattern = (std::filesystem::temp_directory_path() / "kvdos-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = std::filesystem::canonical(pattern);
    std::filesystem::create_directory(root_ / "c");
    ASSERT_TRUE(kv::dos::set_drive('C', (root_ / "c").string()));
    // Disks count from 1 for A:, so 3 is C:.
    ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
  }
  void TearDown() override {
    // With an error code, remove_all reports a failed cleanup here instead of throwing out of
    // TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Host path of drive C:'s directory (or a name in it).
  std::filesystem::path c(const std::string &name = "") const {
    return name.empty() ? root_ / "c" : root_ / "c" / name;
  }
  const std::filesystem::path &root() const { return root_; }

  static void put(const std::filesystem::path &file, const std::string &bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string get(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Opens (or creates) name read-write, deny-none; fails the test otherwise.
  static HFILE open_rw(const char *name, ULONG flags = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW) {
    HFILE h = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(name, &h, &action, 0, FILE_NORMAL, flags, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
    EXPECT_EQ(rc, NO_ERROR) << name;
    return h;
  }
  // Returns the result code unchecked, for opens meant to fail. Without h, a successful open is
  // closed again at once; with h, the caller must close it.
  static APIRET open_rc(const char *name, ULONG flags, HFILE *h = nullptr, ULONG *action = nullptr,
                        ULONG mode = OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE) {
    HFILE local = 0;
    ULONG local_action = 0;
    APIRET rc = DosOpen(name, h ? h : &local, action ? action : &local_action, 0, FILE_NORMAL, flags, mode, nullptr);
    if (rc == NO_ERROR && h == nullptr) DosClose(local);
    return rc;
  }
  // Makes one read of at most max bytes; at end of file the result is empty.
  static std::string read_all(HFILE h, ULONG max = 4096) {
    std::string buf(max, '\0');
    ULONG got = 0;
    EXPECT_EQ(DosRead(h, buf.data(), max, &got), NO_ERROR);
    buf.resize(got);
    return buf;
  }
  static void write_text(HFILE h, const std::string &text) {
    ULONG done = 0;
    EXPECT_EQ(DosWrite(h, text.data(), static_cast<ULONG>(text.size()), &done), NO_ERROR);
    EXPECT_EQ(done, text.size());
  }
  static void seek(HFILE h, LONG to, ULONG method = FILE_BEGIN) {
    ULONG at = 0;
    EXPECT_EQ(DosSetFilePtr(h, to, method, &at), NO_ERROR);
  }

 private:
  std::filesystem::path root_;
};
