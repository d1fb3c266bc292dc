// A form file on drive C: whose forms already have their files, and korvane
// started on the headless display to work on them as a user does: take a
// form into use from the form list, type into its fields, press the keys of
// data entry and read the screen and the message boxes back.
#pragma once

#include <kv/le32.h>
#include <gtest/gtest.h>
#include <korvane/cells.h>
#include <korvane/forms.h>
#include <kv/index_check.h>
#include <korvane/records.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../forms/drive_fixture.h"
#include "../forms/form_fixture.h"
#include "../korvane/korvane_session.h"
#include "states_print.h"

namespace entry_test {

using korvane_test::Key;
using korvane_test::rgb;

// The cells of one form as the designer leaves them: NULL cells, labels and
// field codes, its own number in cells (0, 0)-(0, 1), the referential form
// number in (23, 77)-(23, 78) and no files yet (code 9 in cells 3..15).
class Layout {
 public:
  Layout(int number, int reference) {
    cells_.fill(0);
    const std::string own = two(number), ref = two(reference);
    label(0, 0, own);
    label(0, 3, std::string(13, '\x09'));
    label(REFERENCE_ROW, REFERENCE_COL, ref);
  }
  Layout &label(int row, int col, const std::string &text) {
    for (std::size_t i = 0; i < text.size(); ++i) cells_[row * max_col + col + i] = static_cast<unsigned char>(text[i]);
    return *this;
  }
  Layout &field(int row, int col, unsigned char code, int width) {
    for (int i = 0; i < width; ++i) cells_[row * max_col + col + i] = code;
    return *this;
  }
  // The 1920 bytes of the form record: 24 rows of 80, byte 79 repeating the
  // type of the next row's first cell.
  std::string record() const {
    std::string out(FORM_BYTES, ' ');
    for (int r = 0; r < max_row; ++r) {
      for (int c = 0; c < max_col; ++c) out[r * 80 + c] = static_cast<char>(cells_[r * max_col + c]);
      out[r * 80 + 79] = r + 1 < max_row ? static_cast<char>(cells_[(r + 1) * max_col]) : ' ';
    }
    return out;
  }

 private:
  static std::string two(int n) { return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }
  std::array<unsigned char, max_row * max_col> cells_{};
};

// The shop of the tests: customer form 1 with a NumKy (R) number key and an
// AlpKy (L) name key; order forms 2 and 3 refer to it.
inline Layout customer_form() {
  Layout f(1, 1);
  f.label(2, 1, "No:").field(2, 5, FLD_NUMKY_R, 5);
  f.label(3, 1, "Name:").field(3, 7, FLD_ALPKY_L, 10);
  f.label(4, 1, "City:").field(4, 7, FLD_ALPHA_L, 8);
  return f;
}
inline Layout order_form(int number, const char *title) {
  Layout f(number, 1);
  f.label(1, 1, title).label(2, 1, "Item:").field(2, 7, FLD_ALPHA_L, 8);
  return f;
}

class EntryTest : public kvtest::DriveC {
 protected:
  static constexpr const char *kFormFile = "C:\\SHOP.FRM";
  static constexpr ULONG kPathEntry = 108;   // Directory/Path: the path entry
  static constexpr ULONG kOpenButton = 113;  // and its Open button

  // Writes the form file and makes every form's files with the library, as
  // taking the forms into use and naming their files would.
  void make_shop(const std::vector<Layout> &forms, const std::vector<std::vector<std::string>> &names) {
    std::string file;
    for (const Layout &f : forms) file += f.record();
    put("SHOP.FRM", file);
    std::strcpy(fmname, kFormFile);
    for (std::size_t n = 0; n < forms.size(); ++n) {
      kvtest::FormCells cells;
      cur_form = static_cast<int>(n);
      FPT = static_cast<int>(n) * FORM_BYTES;
      ASSERT_EQ(form_rd(0), 0);
      const auto &list = names[n];
      std::strcpy(dlg_file_name, list[0].c_str());
      records_flag = 0;
      int rc = do_Create(0);
      for (std::size_t i = 1; i < list.size(); ++i) {
        ASSERT_EQ(rc, NEXT_INDEX_NAME) << "form " << n + 1;
        std::strcpy(dlg_file_name, list[i].c_str());
        records_flag = 1;
        rc = do_Create(0);
      }
      ASSERT_EQ(rc, 0) << "form " << n + 1;
      do_Close();
    }
    cur_form = 0;
    FPT = 0;
    records_flag = 0;
    korvane::set_mode(korvane::TaskMode::kNoFormFile);
    kv::set_screen_mode(kv::ScreenMode::kStartUp);
    for (int &r : related_forms) r = 32;
  }

  void make_customers_only() { make_shop({customer_form()}, {{"C:\\CUST.SET", "C:\\CUSTNO.IDX", "C:\\CUSTNAME.IDX"}}); }
  void make_shop_with_orders() {
    make_shop({customer_form(), order_form(2, "Orders"), order_form(3, "Notes")},
              {{"C:\\CUST.SET", "C:\\CUSTNO.IDX", "C:\\CUSTNAME.IDX"}, {"C:\\ORDER.SET"}, {"C:\\NOTE.SET"}});
  }

  void start() {
    k_ = std::make_unique<korvane_test::Korvane>();
    k_->maximise();
  }
  korvane_test::Korvane &k() { return *k_; }
  bool has_session() const { return k_ != nullptr; }
  kv::headless::Session &s() { return k_->s(); }

  // The form list of the open form file, as File-Open leaves it, and Enter
  // on form `number`. The list fills the related-form table.
  void take_form(int number, const std::vector<int> &references = {}) {
    std::strcpy(fmname, kFormFile);
    for (std::size_t i = 0; i < references.size(); ++i) related_forms[i] = references[i];
    korvane::state().form_index = number - 1;
    korvane::state().list_row = 3 + number - 1;
    FPT = (number - 1) * FORM_BYTES;
    korvane::set_mode(korvane::TaskMode::kFormList);
    s().key(Key::Enter);
  }

  // File-Open of the form file through the Directory/Path dialog: the form
  // list is shown and the related-form table filled from it.
  void file_open() {
    s().chr('o', kv::display::kCtrl);
    ASSERT_TRUE(s().dialog());
    ASSERT_TRUE(s().fill_entry(kPathEntry, "c:\\SHOP.FRM"));
    ASSERT_TRUE(s().click_item(kOpenButton));
    ASSERT_FALSE(s().dialog());
    ASSERT_EQ(korvane::mode(), korvane::TaskMode::kFormList);
  }
  // Form-Option lists the forms again; Down to form `number`, then Enter.
  void pick_form(int number, bool list_again = true) {
    if (list_again) s().chr('p', kv::display::kCtrl);
    ASSERT_EQ(korvane::mode(), korvane::TaskMode::kFormList);
    for (int i = 1; i < number; ++i) s().key(Key::Down);
    s().key(Key::Enter);
  }

  // Types text into the field cells from (row, col).
  void type_at(int row, int col, const std::string &text) {
    cur_row = row;
    cur_col = col;
    s().type(text);
  }
  void fill_customer(const std::string &no, const std::string &name, const std::string &city) {
    type_at(2, 5, no);
    type_at(3, 7, name);
    type_at(4, 7, city);
  }
  void ctrl_f1() { s().key(Key::F1, kv::display::kCtrl); }

  std::string field(int row, int col, int width) { return k().text(row, col, width); }

  // The box open now, answered with OK (or the given button).
  kv::headless::MessageBoxInfo box(ULONG answer = MBID_OK) {
    const auto open = s().open_message_box();
    EXPECT_TRUE(open.has_value());
    if (!open) return {};
    s().answer(answer);
    return *open;
  }
  bool no_box() { return !s().open_message_box().has_value(); }

  // Record count of a data file.
  unsigned long num_recs(const std::string &name) { return kvtest_u32(get(name), 4); }
  static unsigned long kvtest_u32(const std::string &bytes, std::size_t at) {
    return kv::get_le32(reinterpret_cast<const unsigned char *>(&bytes.at(at + 3)) - 3);
  }
  // Every entry of an index file (key, record) in key order.
  std::vector<std::pair<std::string, long>> entries(const std::string &name) {
    std::vector<std::pair<std::string, long>> out;
    HFILE h = 0;
    ULONG action = 0;
    const std::string path = "C:\\" + name;
    EXPECT_EQ(DosOpen(path.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    EXPECT_EQ(kv::idx::walk_index(h, [&](std::string_view k, long r) { out.emplace_back(std::string(k), r); }), 0);
    DosClose(h);
    return out;
  }

  void TearDown() override {
    k_.reset();
    kvtest::DriveC::TearDown();
  }

 private:
  std::unique_ptr<korvane_test::Korvane> k_;
};

}  // namespace entry_test
