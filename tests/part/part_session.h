// part on the headless display with drive C: on a fresh directory, and the
// steps a user takes: the Path/File dialog, the Headers dialog's buttons,
// message boxes answered. Golden files are compared byte for byte, or
// written anew with KV_UPDATE_GOLDEN=1 (scripts/update-part-golden).
#pragma once

#include <gtest/gtest.h>
#include <kv/drives.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "korvane/forms.h"
#include "korvane/screen.h"
#include "kv/headless.h"
#include "part_app.h"

namespace part_test {

using kv::display::Key;
using kv::display::kAlt;

enum : ULONG {
  kDriveC = 104,
  kSet = 106,
  kPath = 108,
  kCreate = 112,
  kOpen = 113,
  kCancel = 114,
  kSaveAs = 116,
};

inline int run_part() { return part_main(0, nullptr); }

inline std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void write_file(const std::filesystem::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Compares `actual` with the golden file tests/data/part/<name>, or writes
// it when KV_UPDATE_GOLDEN is set.
inline void expect_golden(const std::string &name, const std::string &actual) {
  const std::filesystem::path golden = std::filesystem::path(KV_TEST_SOURCE_DIR) / "tests/data/part" / name;
  if (std::getenv("KV_UPDATE_GOLDEN") != nullptr) {
    write_file(golden, actual);
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(golden)) << golden << " is missing: run scripts/update-part-golden";
  EXPECT_TRUE(read_file(golden) == actual) << name << " differs from its golden file (scripts/update-part-golden)";
}

class PartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvpart-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = std::filesystem::canonical(pattern);
    ASSERT_TRUE(kv::dos::set_drive('C', root_.string()));
    ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
  }
  void TearDown() override {
    if (session_) {
      for (int guard = 0; guard < 20 && (s().open_message_box() || s().dialog()); ++guard) {
        if (s().open_message_box()) {
          for (ULONG id : {MBID_NO, MBID_OK, MBID_CANCEL, MBID_ENTER})
            if (s().answer(id)) break;
        } else {
          s().key(Key::Esc);
        }
      }
      session_.reset();
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // The sample shop (SHOP.FRM and its files) in the root of C:.
  void make_sample() {
    const std::string command = "'" KV_TEST_BIN_DIR "/mksample' '" + root_.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(kv::dos::set_drive('C', root_.string()));
  }

  void start() {
    session_ = std::make_unique<kv::headless::Session>(run_part);
  }
  void start_maximised() {
    start();
    s().key(Key::F10, kAlt);
    origin_ = kv::display::kRows - cyClient / cyChar;
  }

  kv::headless::Session &s() { return *session_; }
  std::filesystem::path host(const std::string &name) const { return root_ / name; }
  std::string file(const std::string &name) const { return read_file(host(name)); }
  bool exists(const std::string &name) const { return std::filesystem::exists(host(name)); }
  // A row of the client window.
  std::string row(int r) const { return session_->row_text(origin_ + r); }
  std::string text(int r, int c, int n) const { return session_->text(origin_ + r, c, n); }

  kv::headless::MessageBoxInfo box() {
    auto b = s().open_message_box();
    EXPECT_TRUE(b) << "no message box is open";
    return b ? *b : kv::headless::MessageBoxInfo{};
  }
  void expect_box(const std::string &text, const std::string &title, ULONG style) {
    const auto b = box();
    EXPECT_EQ(b.text, text);
    EXPECT_EQ(b.title, title);
    EXPECT_EQ(b.style, style);
  }
  // Answers the open box after checking its text and title.
  void answer_box(const std::string &text, const std::string &title, ULONG answer) {
    const auto b = box();
    EXPECT_EQ(b.text, text);
    EXPECT_EQ(b.title, title);
    EXPECT_TRUE(s().answer(answer)) << text;
  }

  // File-Open, the Path/File dialog with drive c: set, `name` typed and
  // `button` pressed.
  void path_file(const std::string &name, ULONG button = kOpen, bool set_drive = true) {
    if (!s().dialog()) s().chr('o', kAlt);
    ASSERT_TRUE(s().dialog());
    ASSERT_EQ(s().dialog()->title, "Path/File");
    if (set_drive) {
      s().click_item(kDriveC);
      s().click_item(kSet);
    }
    s().fill_entry(kPath, name);
    s().click_item(button);
  }

  // A new table file: "Open Forms file now." answered.
  void create_table(const std::string &name = "WORK.TBL") {
    path_file(name, kCreate);
    answer_box("Open Forms file now.", "Point-and-click 'File-Open'.", MBID_OK);
    ASSERT_FALSE(s().dialog());
  }

  bool headers_open() { return s().dialog() && s().dialog()->title == "Headers"; }

  std::filesystem::path root_;
  std::unique_ptr<kv::headless::Session> session_;
  int origin_ = 0;
};

}  // namespace part_test
