// A temporary drive C: with index files opened into engine slots.
#pragma once

#include <gtest/gtest.h>
#include <korvane/index.h>
#include <kv/index_check.h>
#include <kv/drives.h>
#include <kv/faults.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

// The ten-digit key text of i, zero-padded, so that numeric order is key order.
inline std::string numbered(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%010d", i);
  return text;
}

class IndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kv-index-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    kv::dos::set_drive('C', dir_);
    kv::dos::reset_faults();
  }
  void TearDown() override {
    kv::dos::reset_faults();
    for (int i = 0; i < _NFILE; ++i)
      if (RDBMS[i].Handle != 0) DosClose(RDBMS[i].Handle);
    std::filesystem::remove_all(dir_);
  }

  std::string host(const std::string &name) const { return dir_ + "/" + name; }

  // Creates (or replaces) index file name for keys of width and opens it
  // into slot, as the form's file creation and opening do.
  void create(int slot, const std::string &name, unsigned width) {
    HFILE h = open_file(name, OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW);
    INDEX hdr{};
    hdr.Key_Len = width + 1;
    hdr.Max_Obj = 4072 / (width + 5) - 1;
    ASSERT_EQ(write_index_header(h, &hdr), 0);
    DosClose(h);
    open(slot, name);
  }

  void open(int slot, const std::string &name) {
    if (RDBMS[slot].Handle != 0) DosClose(RDBMS[slot].Handle);
    const HFILE h = open_file(name, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW);
    RDBMS[slot] = ISAM{};
    RDBMS[slot].Handle = h;
    ASSERT_EQ(read_index_header(h, &Korvane[slot]), 0);
    Korvane[slot].locked = h;
  }

  static HFILE open_file(const std::string &name, ULONG action) {
    HFILE h = 0;
    ULONG how = 0;
    const std::string path = "C:\\" + name;
    EXPECT_EQ(
        DosOpen(path.c_str(), &h, &how, 0, FILE_NORMAL, action, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
        static_cast<APIRET>(NO_ERROR));
    return h;
  }

 public:
  // Puts text, padded with blanks to width, into indexKey.
  static unsigned char *key(const std::string &text, unsigned width) {
    std::memset(indexKey, 0, sizeof indexKey);
    std::memset(indexKey, ' ', width);
    std::memcpy(indexKey, text.data(), std::min<std::size_t>(text.size(), width));
    return reinterpret_cast<unsigned char *>(indexKey);
  }

  static std::string padded(const std::string &text, unsigned width) {
    std::string s(width, ' ');
    s.replace(0, std::min<std::size_t>(text.size(), width), text.substr(0, width));
    return s;
  }

 protected:
  // Reports of the invariant check, joined, or "" when the file is sound.
  static std::string problems(int slot) {
    const auto report = kv::idx::check_index(RDBMS[slot].Handle);
    std::string all;
    for (const auto &p : report.problems) all += p + "\n";
    return all;
  }

  static std::vector<std::pair<std::string, long>> entries(int slot) {
    std::vector<std::pair<std::string, long>> out;
    EXPECT_EQ(kv::idx::walk_index(RDBMS[slot].Handle,
                                  [&](std::string_view k, long r) { out.emplace_back(std::string(k), r); }),
              0);
    return out;
  }

  std::string dir_;
};

}  // namespace kvtest
