// Drive C: mapped to a fresh temporary directory for each test, with the
// default disk on C:, and helpers to put and get host files byte for byte.
#pragma once

#include <gtest/gtest.h>
#include <kv/drives.h>
#include <kv/faults.h>
#include <os2.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kvtest {

class DriveC : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvforms-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = std::filesystem::canonical(pattern);
    ASSERT_TRUE(kv::dos::set_drive('C', root_.string()));
    ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
    kv::dos::reset_faults();
  }
  void TearDown() override {
    kv::dos::reset_faults();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::filesystem::path host(const std::string &name) const { return root_ / name; }
  const std::filesystem::path &root() const { return root_; }

  void put(const std::string &name, const std::string &bytes) const {
    std::ofstream(host(name), std::ios::binary) << bytes;
  }
  std::string get(const std::string &name) const {
    std::ifstream in(host(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string &name) const { return std::filesystem::exists(host(name)); }

 private:
  std::filesystem::path root_;
};

}  // namespace kvtest
