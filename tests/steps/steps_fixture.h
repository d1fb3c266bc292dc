// A shop on drive C: whose forms have their files, a step program put into a
// loaded table, and korvane on the headless display to run it as a user
// does: Oop-Run from the menu, the message boxes answered, the form filled
// in, the run continued with the right mouse button.
#pragma once

#include <korvane/table.h>

#include <cstring>
#include <string>
#include <vector>

#include "../entry/entry_fixture.h"
#include "../records/tool_runner.h"
#include "../tables/table_fixture.h"

namespace steps_test {

using entry_test::Layout;
using korvane_test::Key;
using korvane_test::rgb;

// Form 1 with fields of every kind the statements use.
inline Layout number_form() {
  Layout f(1, 1);
  f.label(2, 1, "Qty:").field(2, 6, FLD_NUM_R, 3);
  f.label(3, 1, "Big:").field(3, 6, FLD_NUM_R, 10);
  f.label(4, 1, "Price:").field(4, 8, FLD_DOLLAR, 5).label(4, 13, ".").field(4, 14, FLD_CENT, 2);
  f.label(5, 1, "Total:").field(5, 8, FLD_DOLLAR, 6).label(5, 14, ".").field(5, 15, FLD_CENT, 2);
  f.label(6, 1, "Ten:").field(6, 6, FLD_ALPNUM, 10);
  f.label(7, 1, "Four:").field(7, 7, FLD_ALPNUM, 4);
  f.label(8, 1, "Twenty:").field(8, 9, FLD_ALPNUM, 20);
  f.label(9, 1, "Date:").field(9, 7, FLD_MONTH, 2).label(9, 9, "/").field(9, 10, FLD_DAY, 2);
  f.label(9, 12, "/").field(9, 13, FLD_YEAR, 2);
  f.label(11, 1, "No:").field(11, 5, FLD_NUMKY_R, 5);
  return f;
}

// Where the fields of the number form start.
struct Cell {
  int row, col;
};
constexpr Cell kQty{2, 6}, kBig{3, 6}, kPrice{4, 8}, kTotal{5, 8}, kTen{6, 6}, kFour{7, 7}, kTwenty{8, 9}, kDate{9, 7};

class StepsTest : public entry_test::EntryTest {
 protected:
  void make_number_shop() {
    make_shop({number_form(), entry_test::order_form(2, "Orders")},
              {{"C:\\NUM.SET", "C:\\NUMNO.IDX"}, {"C:\\ORD.SET"}});
  }

  // A fresh 10 x 10 table in C:\SHOP.OOP, loaded.
  void load_table() {
    std::strcpy(tbl_name, "C:\\SHOP.OOP");
    kvtest::allocate_table_file();
    ASSERT_EQ(tbl_load(0), 0);
  }

  // Step n as the Syntax dialog writes it.
  static void put_step(int n, int form, Cell cell, const std::string &text) {
    ASSERT_NE(tbl_element(n), nullptr);
    unsigned char *e = tbl_current;
    e[TBL_FORM_AT] = static_cast<unsigned char>(form);
    e[TBL_ROW_AT] = static_cast<unsigned char>(cell.row);
    e[TBL_COL_AT] = static_cast<unsigned char>(cell.col);
    std::memset(e + TBL_STATEMENT_AT, 0, TBL_STATEMENT_BYTES);
    std::memcpy(e + TBL_STATEMENT_AT, text.data(), std::min<std::size_t>(text.size(), TBL_STATEMENT_BYTES));
  }
  struct Step {
    int form;
    Cell cell;
    std::string text;
  };
  static void put_program(const std::vector<Step> &steps) {
    for (std::size_t i = 0; i < steps.size(); ++i)
      put_step(static_cast<int>(i) + 1, steps[i].form, steps[i].cell, steps[i].text);
  }

  // The number shop, the program, korvane with form 1 in use.
  void start_with(const std::vector<Step> &program) {
    make_number_shop();
    load_table();
    put_program(program);
    start();
    take_form(1, {1, 1});
  }

  // Oop > Run from the menu.
  void oop_run() {
    s().chr('p', kv::display::kAlt);
    s().chr('r');
  }
  // Oop > Syntax... (Alt+4).
  void oop_syntax() { s().chr('4', kv::display::kAlt); }

  // The right mouse button on the client window.
  void right_click() { k().click(12, 40, 2); }

  // "Fill in the form." of a FORM step, answered.
  void fill_in_box(int form) {
    const auto b = box(MBID_ENTER);
    EXPECT_EQ(b.text, "Fill in the form.");
    EXPECT_EQ(b.title, "FORM # " + std::to_string(form));
  }

  bool begin_prompt() { return k().text(24, 47, 33) == "Click-right-mouse-button to begin"; }
  bool wait_prompt() { return k().text(24, 44, 36) == "Click-right-mouse-botton to continue"; }

  std::string printed() { return exists("PRN.TXT") ? get("PRN.TXT") : std::string(); }

  kvtest::ToolResult kvtool(const std::string &args) { return kvtest::run_kvtool(root().string(), args); }
};

}  // namespace steps_test
