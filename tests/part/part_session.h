// part on the headless display with drive C: on a fresh directory, and the
// steps a user takes: the Path/File dialog, the Headers dialog's buttons,
// message boxes answered. Golden files are compared byte for byte, or
// written anew with KV_UPDATE_GOLDEN=1 (scripts/update-part-golden).
#pragma once

#include <gtest/gtest.h>
#include <kv/drives.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "korvane/forms.h"
#include "korvane/screen.h"
#include "kv/headless.h"
#include "part_app.h"

namespace part_test {

using kv::display::kAlt;
using kv::display::Key;

enum : ULONG {
  kInteger = 126,
  kLong = 127,
  kDouble = 128,
  kFloat = 129,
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

// A form file made byte by byte: 17 slots of 24 rows of 80 bytes, slots
// never built holding their number and tabs, as File-Open creates them.
class FormFileImage {
 public:
  FormFileImage() : bytes_(17 * 1920, ' ') {
    for (int slot = 1; slot <= 16; ++slot) {
      char *form = slot_bytes(slot);
      form[0] = static_cast<char>(slot < 10 ? '0' + slot : '0' + slot / 10);
      form[1] = slot < 10 ? ' ' : static_cast<char>('0' + slot % 10);
      for (int c = 3; c <= 15; ++c) form[c] = '\t';
    }
    for (int i = 0; i < 4; ++i) slot_bytes(17)[i] = 0;
  }
  // Starts form `slot`: NULL cells, its number, its set file path from
  // column 3 and its referential number.
  FormFileImage &form(int slot, const std::string &set_path, const char *reference = nullptr) {
    slot_ = slot;
    std::fill(slot_bytes(slot), slot_bytes(slot) + 1920, '\0');
    const std::string number = slot < 10 ? "0" + std::to_string(slot) : std::to_string(slot);
    label(0, 0, number);
    label(0, 3, set_path);
    label(23, 77, reference ? reference : number.c_str());
    return *this;
  }
  FormFileImage &label(int row, int col, const std::string &text) {
    for (std::size_t i = 0; i < text.size(); ++i) cell(row, col + static_cast<int>(i)) = text[i];
    return *this;
  }
  FormFileImage &field(int row, int col, unsigned char code, int width) {
    for (int i = 0; i < width; ++i) cell(row, col + i) = static_cast<char>(code);
    return *this;
  }
  FormFileImage &money(int row, int col, int dollars) {
    field(row, col, 0x11, dollars);
    label(row, col + dollars, ".");
    return field(row, col + dollars + 1, 0x12, 2);
  }
  FormFileImage &date(int row, int col) {
    field(row, col, 0x16, 2).label(row, col + 2, "/").field(row, col + 3, 0x17, 2);
    return label(row, col + 5, "/").field(row, col + 6, 0x18, 2);
  }
  // The 80th byte of a row repeats the next row's first cell.
  void save(const std::filesystem::path &path) {
    for (int slot = 1; slot <= 16; ++slot)
      for (int r = 0; r < 23; ++r) slot_bytes(slot)[r * 80 + 79] = slot_bytes(slot)[(r + 1) * 80];
    write_file(path, bytes_);
  }

 private:
  char *slot_bytes(int slot) { return bytes_.data() + (slot - 1) * 1920; }
  char &cell(int row, int col) { return slot_bytes(slot_)[row * 80 + col]; }
  std::string bytes_;
  int slot_ = 1;
};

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

  void start() { session_ = std::make_unique<kv::headless::Session>(run_part); }
  void start_maximised() {
    start();
    s().key(Key::F10, kAlt);
    origin_ = kv::display::kRows - cyClient / cyChar;
  }

  // Empty files for the OS/2 names (C:\...) a set file lists: a run needs
  // every file a set file names to be there.
  void make_files(const std::vector<std::string> &os2_names) const {
    for (const std::string &name : os2_names) {
      std::string rest = name.substr(3);
      std::replace(rest.begin(), rest.end(), '\\', '/');
      const std::filesystem::path path = root_ / rest;
      std::filesystem::create_directories(path.parent_path());
      write_file(path, "");
    }
  }
  // The set file `set` (C:\ in the root) listing `names`, and the files.
  void make_set_file(const std::string &set, const std::vector<std::string> &names) const {
    std::string list;
    for (const std::string &n : names) list += n + '\0';
    write_file(host(set), list + '\x15');
    make_files(names);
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

  // The Headers dialog's buttons.
  void continue_run() { s().click_item(123); }
  void enter(int member, const std::string &name = "") {
    s().fill_entry(120, std::to_string(member));
    s().fill_entry(122, name);
    s().click_item(124);
  }
  void declare(int member, ULONG radio = 0) {
    if (radio != 0) s().click_item(radio);
    s().fill_entry(120, std::to_string(member));
    s().click_item(130);
  }
  // The two messages of the end of a run answered: the program is merged
  // into `out_name`.
  void answer_end_of_run(const std::string &out_name) {
    answer_box("to combine with Main() program.", "It will take more than 10 minutes", MBID_OK);
    answer_box("and link with korvane.lib.", "Compile " + out_name + " with IBM C Set++ Compiler", MBID_OK);
    EXPECT_FALSE(s().dialog()) << "the Headers dialog closes with the run";
  }

  // What a merged program holds: no '?', the former marker a line of one
  // space after public_buffer, and no working file left beside it.
  void expect_merged(const std::string &base, const std::vector<std::string> &member_files = {}) {
    const std::string program = file(base + ".c");
    EXPECT_EQ(program.find('?'), std::string::npos);
    EXPECT_NE(program.find("char public_buffer[128];\n\n\n \n"), std::string::npos);
    for (const char *ext : {".c1", ".f1", ".f2"}) EXPECT_FALSE(exists(base + ext)) << base << ext;
    for (const std::string &name : member_files) EXPECT_FALSE(exists(name)) << name;
  }

  // "Source vs. Destination ?" answered.
  void answer_question(ULONG answer) {
    answer_box("Source vs. Destination ?", "Do you like to generate code for ", answer);
  }

  std::filesystem::path root_;
  std::unique_ptr<kv::headless::Session> session_;
  int origin_ = 0;
};

}  // namespace part_test
