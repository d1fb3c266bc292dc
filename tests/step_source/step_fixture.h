// korvane on the headless display with the shop's customer form in use and
// a step program in C:\P.OOP, written beforehand as Table-Alloc and the
// Syntax dialog would have left it; helpers for the Oop and Table menus and
// the Source dialog.
#pragma once

#include <korvane/table.h>
#include <kv/table_format.h>

#include <string>
#include <vector>

#include "../entry/entry_fixture.h"
#include "../tables/table_fixture.h"

namespace step_test {

using entry_test::Key;

struct Line {
  std::string statement;
  int row = 2, col = 5;  // the customer number field
  int form = 1;
};

// Source dialog items.
constexpr ULONG kStep = 402, kTo = 404, kSwap = 405, kDelete = 406, kModify = 407, kList = 408, kCancel = 409;

class StepTest : public entry_test::EntryTest {
 protected:
  static constexpr const char *kProgram = "P.OOP";

  void SetUp() override {
    EntryTest::SetUp();
    make_customers_only();
  }

  // A dialog left open would keep its record when the session ends.
  void TearDown() override {
    if (has_session()) {
      for (int i = 0; i < 8 && s().open_message_box(); ++i) s().answer(MBID_OK);
      if (s().dialog() && s().dialog()->title == "Source") s().click_item(kCancel);
    }
    EntryTest::TearDown();
  }

  // A fresh 10 x 10 table with `lines` as its first steps.
  void write_program(const std::vector<Line> &lines) {
    std::strcpy(tbl_name, "C:\\P.OOP");
    kvtest::allocate_table_file();
    tbl_name[0] = '\0';
    std::string file = get(kProgram);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      auto *element = reinterpret_cast<unsigned char *>(file.data() + 84 + i * 124);
      kv::table::write_step(element, {lines[i].form, lines[i].row, lines[i].col, lines[i].statement});
    }
    put(kProgram, file);
  }

  // The customer form in use, then Oop-Open of C:\P.OOP.
  void start_with_program() {
    start();
    take_form(1);
    oop_open("c:\\P.OOP");
    ASSERT_EQ(tbl_loaded, 1);
    ASSERT_EQ(task_mode, 9999);
  }

  void oop_open(const std::string &path) {
    s().chr('o', kv::display::kAlt);
    ASSERT_TRUE(s().dialog());
    ASSERT_TRUE(s().fill_entry(kPathEntry, path));
    ASSERT_TRUE(s().click_item(kOpenButton));
  }

  // A command of the Oop menu (Alt+P), clicked by its text.
  void oop_menu(const std::string &item) {
    s().chr('p', kv::display::kAlt);
    const auto at = k().find(item);
    ASSERT_TRUE(at) << item;
    s().click(at->row, at->col);
  }
  void open_source() {
    oop_menu("Source...");
    ASSERT_TRUE(s().dialog());
    ASSERT_EQ(s().dialog()->title, "Source");
  }
  void list() { ASSERT_TRUE(s().click_item(kList)); }
  void fill(ULONG id, const std::string &text) { ASSERT_TRUE(s().fill_entry(id, text)); }

  // The listing's columns on row r of the screen.
  std::string listed_step(int r) { return trim(k().text(r, 1, 7)); }
  std::string listed_statement(int r) { return trim(k().text(r, 32, 12)); }
  std::string listed_line(int r) { return k().text(r, 1, 45); }

  static std::string trim(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
  }

  // The step record of step n as the table holds it in memory (read
  // without changing the program's current element).
  static kv::table::Step step(int n) {
    const unsigned char *element = lst_fetch(tbl_list, n);
    return element != nullptr ? kv::table::read_step(element) : kv::table::Step{};
  }
  static std::string element_bytes(int n) {
    const unsigned char *element = lst_fetch(tbl_list, n);
    return element != nullptr ? std::string(reinterpret_cast<const char *>(element), 124) : "";
  }
};

}  // namespace step_test
