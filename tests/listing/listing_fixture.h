// korvane on the headless display with drive C: on a fresh directory that
// holds either the sample shop (made by the mksample program) or a form
// file built here, and a form taken into use with a record found by its key.
#pragma once

#include <gtest/gtest.h>
#include <kv/drives.h>
#include <kv/faults.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../forms/drive_fixture.h"
#include "../forms/form_fixture.h"
#include "../korvane/korvane_session.h"
#include "korvane/cells.h"
#include "korvane/forms.h"
#include "korvane/index.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "states_print.h"

namespace listing_test {

using korvane_test::Korvane;
using kv::display::Key;

// The sample's customer form: where its key fields lie.
struct KeyField {
  int row, col, width;
  unsigned char code;
  int slot;  // index slot: the key field's place in grid order
};
inline constexpr KeyField kCustomerNo{5, 18, 6, FLD_NUMKY_L, 0};
inline constexpr KeyField kCustomerName{7, 18, 20, FLD_ALPKY_L, 1};

class ListingTest : public kvtest::DriveC {
 protected:
  void TearDown() override {
    k_.reset();  // the program ends before its drive goes
    DriveC::TearDown();
  }
  // The sample of `make run` in drive C:.
  // mksample runs once per build of it; each test copies its files.
  void make_sample() {
    namespace fs = std::filesystem;
    const fs::path program = fs::path(KV_TEST_BIN_DIR) / "mksample";
    std::error_code ec;
    const auto stamp = fs::last_write_time(program, ec).time_since_epoch().count();
    ASSERT_FALSE(ec) << program;
    const fs::path cache = fs::temp_directory_path() / ("kvsample-" + std::to_string(stamp));
    if (!fs::exists(cache / "SHOP.FRM")) {
      const fs::path fresh = cache.string() + "-" + std::to_string(getpid());
      const std::string command = program.string() + " " + fresh.string() + " >/dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0);
      fs::rename(fresh, cache, ec);  // another test may have been first
      if (ec) fs::remove_all(fresh, ec);
    }
    fs::copy(cache, root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    form_file_ = "C:\\SHOP.FRM";
  }

  // A form file with one form laid out by `design` (on NULL cells, number
  // "01", referential number "01"), its files named `set` and `indexes`,
  // and one record per entry of `records` typed by `type_record`.
  void make_form(const std::function<void(kvtest::FormCells &)> &design, const std::vector<std::string> &indexes,
                 int records, const std::function<void(kvtest::FormCells &, int)> &type_record) {
    put("TEST.FRM", std::string(1920, ' '));
    form_file_ = "C:\\TEST.FRM";
    std::strcpy(fmname, form_file_.c_str());
    for (int &r : related_forms) r = 32;
    kvtest::FormCells form;
    form.nulls().label(0, 0, "01").label(0, 3, std::string(13, '\x09'));
    design(form);
    form.label(23, 77, "01").finish();
    cur_form = 0;
    FPT = 0;
    ASSERT_EQ(form_chk(0), 0);
    ASSERT_EQ(form_wr(0), 0);
    std::strcpy(dlg_file_name, "C:\\TEST.SET");
    records_flag = 0;
    int rc = do_Create(0);
    for (const std::string &name : indexes) {
      ASSERT_EQ(rc, NEXT_INDEX_NAME);
      std::strcpy(dlg_file_name, name.c_str());
      records_flag = 1;
      rc = do_Create(0);
    }
    ASSERT_EQ(rc, 0) << errfunc;
    ASSERT_EQ(form_rd(0), 0);
    ASSERT_EQ(do_Open(0), 0);
    for (int n = 0; n < records; ++n) {
      type_record(form, n);
      ASSERT_EQ(check_entries(0), 0) << n;
      mark_blank_fields();
      justify_fields(0);
      ASSERT_EQ(do_Add(0, 0, 0), 0) << n << " " << errfunc;
    }
    do_Close();
    records_flag = 0;
    cur_index = -1;
  }

  // Starts korvane and maximises it.
  Korvane &start() {
    k_ = std::make_unique<Korvane>();
    k_->maximise();
    return *k_;
  }
  Korvane &k() { return *k_; }
  HWND client() const { return korvane::state().client; }

  // Takes form `number` into use and finds the record of `key` in `field`,
  // as File-Open, Enter on the form list and Ctrl-F1 leave the program: the
  // form on screen with the record, the index of the field current, the
  // search pending in AUTO. Runs while the program waits for input; a
  // harmless key then lets the desktop show the result.
  void find(int number, const KeyField &field, std::string key) {
    std::strcpy(fmname, form_file_.c_str());
    cur_form = number - 1;
    FPT = (number - 1) * FORM_BYTES;
    ASSERT_EQ(form_rd(client()), 0);
    kv::set_screen_mode(kv::ScreenMode::kProtected);
    ASSERT_EQ(do_Open(client()), 0) << errfunc;
    key.resize(static_cast<std::size_t>(field.width), ' ');
    std::memcpy(&dbuf(field.row, field.col), key.data(), key.size());
    std::memset(indexKey, 0, sizeof indexKey);
    std::memcpy(indexKey, key.data(), key.size());
    cur_index = field.slot;
    RDBMS[cur_index].sign = field.code;
    ASSERT_EQ(rdIDXhd(), 0) << errfunc;
    const long record = locate_index(cur_index, reinterpret_cast<unsigned char *>(indexKey));
    ASSERT_GE(record, 0) << key;
    RDBMS[cur_index].SaveKey = record;
    ASSERT_EQ(do_Read(client()), 0) << errfunc;
    korvane::set_pending(korvane::PendingCommand::kSearch);
    records_flag = 1;
    korvane::set_mode(korvane::TaskMode::kReady);
    k().s().key(Key::Shift);
  }

  // The message box open now, answered with OK; empty text when none.
  kv::headless::MessageBoxInfo take_box() {
    auto box = k().s().open_message_box();
    if (!box) return {};
    k().s().answer(MBID_OK);
    return *box;
  }

  std::string printed() const { return get("PRN.TXT"); }

 private:
  std::string form_file_;
  std::unique_ptr<Korvane> k_;
};

// One printed form: 24 lines, each ended by a line feed and a carriage
// return, rows 0 to 22 of 79 characters and row 23 of 76.
inline constexpr std::size_t kFormBytes = 23 * (79 + 2) + 76 + 2;

inline std::vector<std::string> printed_lines(const std::string &form) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < form.size()) {
    const std::size_t end = form.find("\n\r", at);
    if (end == std::string::npos) break;
    lines.push_back(form.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace listing_test
