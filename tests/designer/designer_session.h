// korvane on the headless display with drive C: on a fresh directory, and
// the steps a designer takes: the Directory/Path dialog, File-New,
// Form-Create, Form-Field with a type and "Set" or "Text", painting cells
// and typing labels, End-of-data and Form-Build.
#pragma once

#include <gtest/gtest.h>
#include <kv/drives.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../korvane/korvane_session.h"
#include "korvane/forms.h"
#include "korvane/status.h"
#include "states_print.h"

namespace designer_test {

using namespace korvane_test;
using kv::display::kCtrl;

// Dialog items used by the tests.
enum : ULONG {
  kDriveC = 104,
  kSet = 106,
  kPath = 108,
  kMkdir = 109,
  kChdir = 110,
  kRmdir = 111,
  kCreate = 112,
  kOpen = 113,
  kCancel = 114,
  kNullType = 136,
  kEndOfData = 137,
  kTypeSet = 138,
  kTypeText = 139,
};

class DesignerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvdesign-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = std::filesystem::canonical(pattern);
    ASSERT_TRUE(kv::dos::set_drive('C', root_.string()));
    ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
    k_ = std::make_unique<Korvane>();
    k_->maximise();
  }
  void TearDown() override {
    // Boxes and dialogs are closed as a user closes them, so that the
    // dialogs release what they hold.
    for (int guard = 0; guard < 10 && (s().open_message_box() || s().dialog()); ++guard) {
      if (auto b = s().open_message_box()) {
        for (ULONG id : {MBID_OK, MBID_CANCEL, MBID_ENTER, MBID_NO})
          if (s().answer(id)) break;
      } else {
        s().key(Key::Esc);
      }
    }
    k_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  Korvane &k() { return *k_; }
  kv::headless::Session &s() { return k_->s(); }
  std::filesystem::path host(const std::string &name) const { return root_ / name; }

  std::string file(const std::string &name) const {
    std::ifstream in(host(name), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // The message box open now; fails the test when there is none.
  kv::headless::MessageBoxInfo box() {
    auto b = s().open_message_box();
    EXPECT_TRUE(b) << "no message box is open";
    if (b) last_box_ = *b;
    return b ? *b : kv::headless::MessageBoxInfo{};
  }
  void expect_box(const std::string &text, const std::string &title, ULONG style) {
    const auto b = box();
    EXPECT_EQ(b.text, text);
    EXPECT_EQ(b.title, title);
    EXPECT_EQ(b.style, style);
  }

  // Directory/Path from File-Open, with drive c: set.
  void open_directory_dialog(bool set_drive = true) {
    s().chr('o', kCtrl);
    ASSERT_TRUE(s().dialog());
    ASSERT_EQ(s().dialog()->title, "Directory/Path");
    if (set_drive) {
      s().click_item(kDriveC);
      s().click_item(kSet);
    }
  }

  // File-Open creating the form file `name` in the root of c:.
  void create_form_file(const std::string &name = "SHOP.FRM") {
    open_directory_dialog();
    s().fill_entry(kPath, name);
    s().click_item(kCreate);
    ASSERT_TRUE(s().answer(MBID_OK));  // "To create Form file:"
    ASSERT_TRUE(s().answer(MBID_OK));  // "Form file is created."
    ASSERT_FALSE(s().dialog());
  }

  // A new form file, its first form taken from the list (never built: its
  // cells are blank labels) and Form-Create: the design grid, cursor at (1, 1).
  void start_design() {
    create_form_file();
    s().key(Key::Enter);
    expect_box("Point-and-click the Form menu bar.", "- Help -", MB_OK | MB_INFORMATION);
    ASSERT_TRUE(s().answer(MBID_OK));
    s().chr('c', kCtrl);
    ASSERT_EQ(korvane::mode(), korvane::TaskMode::kDesigning);
  }

  // After a clean build the form's files are opened, and a new form has
  // none yet: the offer to create them is declined.
  void decline_files() {
    expect_box("Primary index system does not exist. Create it ?", "Form # 1", MB_YESNO | MB_QUERY);
    s().answer(MBID_NO);
  }

  // Form-Field: a radio button of the Field types dialog, then "Set" or "Text".
  void choose(ULONG type_button, ULONG close_with = kTypeSet) {
    s().chr('f', kCtrl);
    ASSERT_TRUE(s().dialog());
    if (type_button != 0) s().click_item(type_button);
    s().click_item(close_with);
  }

  // The form cursor to (row, col) with the arrow keys (unprotected mode).
  void go(int row, int col) {
    while (cur_row < row) s().key(Key::Down);
    while (cur_col < col) s().key(Key::Right);
    while (cur_col > col) s().key(Key::Left);
  }

  // Paints a row from (row, col): a letter stands for a field type (see
  // type_button), '0' for a NULL cell, '_' leaves a cell as it is, and text
  // in single quotes is typed as label text.
  void paint(int row, int col, const std::string &layout) {
    go(row, col);
    int current = -1;
    bool label = false;
    for (char ch : layout) {
      if (ch == '\'') {
        label = !label;
        // Form-Field with NULL still chosen would store one more NULL cell,
        // so label text starts from a field type and "Text".
        if (label) choose(type_button('a'), kTypeText);
        current = -1;
        continue;
      }
      if (label) {
        s().chr(ch);
      } else if (ch == '_') {
        s().key(Key::Right);
      } else if (ch == '0') {
        choose(kNullType);
        current = -1;
      } else {
        const int button = type_button(ch);
        ASSERT_NE(button, 0) << "no field type for " << ch;
        if (button != current) choose(static_cast<ULONG>(button));
        current = button;
        s().key(Key::Space);
      }
    }
  }

  // End-of-data after the cell before the cursor; answers the prompt.
  void end_of_data() {
    choose(kEndOfData);
    expect_box("Enter the referential form number.", "Relational record", MB_ENTER | MB_INFORMATION);
    s().answer(MBID_ENTER);
  }

  static int type_button(char ch) {
    switch (ch) {
      case 'a': return 117;  // Alpha (L)
      case 'A': return 118;  // Alpha (R)
      case 'n': return 119;  // AlpName
      case 'u': return 120;  // Num (L)
      case 'U': return 121;  // Num (R)
      case 'x': return 122;  // AlpNum
      case 'm': return 123;  // Month
      case 'd': return 124;  // Day
      case 'y': return 125;  // Year
      case '$': return 126;  // Dollar
      case 'c': return 127;  // Cent
      case 's': return 135;  // ASCII
      case 'k': return 128;  // AlpKy (L)
      case 'K': return 129;  // AlpKy (R)
      case 'N': return 130;  // AlpNameKy
      case 'j': return 131;  // NumKy (L)
      case 'J': return 132;  // NumKy (R)
      case 'X': return 133;  // AlNmKy
      case 'S': return 134;  // AsciiKy
      default: return 0;
    }
  }

  // The type byte of cell (row, col) of stored form `slot` (1..17).
  std::string stored_form(const std::string &name, int slot) {
    const std::string bytes = file(name);
    const std::size_t at = static_cast<std::size_t>(slot - 1) * FORM_BYTES;
    return at + FORM_BYTES <= bytes.size() ? bytes.substr(at, FORM_BYTES) : std::string();
  }
  static unsigned char stored_cell(const std::string &form, int row, int col) {
    return static_cast<unsigned char>(form[static_cast<std::size_t>(row * FORM_ROW_BYTES + col)]);
  }

 protected:
  kv::headless::MessageBoxInfo last_box_;

 private:
  std::filesystem::path root_;
  std::unique_ptr<Korvane> k_;
};

}  // namespace designer_test
