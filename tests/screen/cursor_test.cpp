// The form cursor in protected mode (field to field) and unprotected mode
// (anywhere on the form area), on a form held in the buffers.
#include <gtest/gtest.h>

#include <os2.h>

#include "korvane/cells.h"
#include "kv/screen_mode.h"
#include "probe.h"
#include "states_print.h"

namespace {

using Move = void (*)(HWND);

// One row of a movement table: where the cursor is put before the move, and where it must be
// afterwards. The name is there only for the failure message, since a function pointer would not
// say which key went wrong.
struct Step {
  const char *name;
  Move move;
  int from_row, from_col, to_row, to_col;
};

// Fields: (2, 10..14) Alpha (L), (2, 20..22) AlpKy (L), (5, 0..3) Num (R),
// (7, 60..68) AlpNum; the End-of-data marker at (7, 69).
class FormCursor : public ::testing::Test {
 protected:
  // The marker goes in last because its place follows from the fields already there: the last one
  // starts at column 60 and is 9 cells long, so the marker lands on 60 + 9 = 69.
  void SetUp() override {
    s.field(2, 10, 5, FLD_ALPHA_L);
    s.field(2, 20, 3, FLD_ALPKY_L);
    s.field(5, 0, 4, FLD_NUM_R);
    s.field(7, 60, 9, FLD_ALPNUM);
    s.end_of_data_after_last_field();
  }
  // Sets the mode and the start position again for every step, so the rows of a table don't depend
  // on each other and one wrong move can't upset the next. The lambda may capture by reference
  // because run() returns only when it is done.
  void walk(kv::ScreenMode mode, const Step *steps, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const Step &step = steps[i];
      s.run([&](HWND hwnd) {
        kv::set_screen_mode(mode);
        cur_row = step.from_row;
        cur_col = step.from_col;
        step.move(hwnd);
      });
      EXPECT_EQ(cur_row, step.to_row) << step.name << " from " << step.from_row << "," << step.from_col;
      EXPECT_EQ(cur_col, step.to_col) << step.name << " from " << step.from_row << "," << step.from_col;
      // The cursor shown on the desktop has to agree with cur_row and cur_col; a move that changed
      // only the variables would fail here.
      EXPECT_EQ(s.cursor().row, step.to_row) << step.name;
      EXPECT_EQ(s.cursor().col, step.to_col) << step.name;
    }
  }
  probe::Screen s;
};

// Some starts, such as (9, 9) and (23, 78), lie outside the fields on purpose. Down and up don't
// keep the column: from (2, 12) down goes to (5, 0), the start of the next row that has a field.
// Left enters the previous field at its last cell, so (2, 20) gives (2, 14).
TEST_F(FormCursor, ProtectedModeMovesFromFieldToField) {
  const Step steps[] = {
      {"hom_cur", hom_cur, 9, 9, 2, 10},
      {"nxt_cur", nxt_cur, 2, 12, 2, 13},
      {"nxt_cur", nxt_cur, 2, 14, 2, 20},
      {"nxt_cur", nxt_cur, 2, 22, 5, 0},
      {"nxt_cur", nxt_cur, 23, 78, 2, 10},
      {"cur_rgt", cur_rgt, 2, 14, 2, 20},
      {"cur_rgt", cur_rgt, 5, 3, 7, 60},
      {"cur_rgt", cur_rgt, 7, 68, 2, 10},  // right of the last data cell: the first field
      {"cur_lft", cur_lft, 2, 20, 2, 14},
      {"cur_lft", cur_lft, 5, 0, 2, 22},
      {"cur_lft", cur_lft, 2, 10, 2, 10},
      {"cur_dwn", cur_dwn, 2, 12, 5, 0},
      {"cur_dwn", cur_dwn, 5, 2, 7, 60},
      {"cur_dwn", cur_dwn, 7, 62, 2, 10},  // Enter on the last field row wraps
      {"cur_up", cur_up, 5, 2, 2, 10},
      {"cur_up", cur_up, 2, 20, 2, 10},  // up from the first field row: the first field
      {"cur_up", cur_up, 7, 65, 5, 0},
      {"tab_hor", tab_hor, 2, 11, 2, 20},
      {"tab_hor", tab_hor, 2, 21, 5, 0},
      {"tab_hor", tab_hor, 5, 1, 7, 60},
      {"tab_hor", tab_hor, 7, 61, 2, 10},
      {"tab_hor", tab_hor, 4, 78, 5, 0},   // from column 78: the next row's field
      {"tab_hor", tab_hor, 7, 78, 2, 10},  // no field below: home, never a label cell
  };
  walk(kv::ScreenMode::kProtected, steps, std::size(steps));
}

// The mode is set to kMenu first, so the change to kProtected can only come from hom_cur itself.
TEST_F(FormCursor, MenuStateEntersProtectedModeOnAField) {
  s.run([](HWND hwnd) {
    kv::set_screen_mode(kv::ScreenMode::kMenu);
    hom_cur(hwnd);
  });
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kProtected);
  EXPECT_EQ(cur_row, 2);
  EXPECT_EQ(cur_col, 10);
}

// The moves stay within rows 1 to 23 and columns 0 to 78. Tab advances 9 columns while that fits:
// 69 + 9 = 78 stays on the row, but 70 + 9 = 79 is past the edge and goes to column 0 of the next
// row.
TEST_F(FormCursor, UnprotectedModeMovesFreely) {
  const Step steps[] = {
      {"hom_cur", hom_cur, 9, 9, 1, 0},   {"nxt_cur", nxt_cur, 5, 78, 6, 0},  {"nxt_cur", nxt_cur, 23, 78, 1, 0},
      {"nxt_cur", nxt_cur, 3, 3, 3, 4},   {"cur_rgt", cur_rgt, 23, 78, 1, 0}, {"cur_rgt", cur_rgt, 4, 78, 5, 0},
      {"cur_rgt", cur_rgt, 4, 7, 4, 8},   {"cur_lft", cur_lft, 1, 0, 1, 0},   {"cur_lft", cur_lft, 3, 0, 2, 78},
      {"cur_lft", cur_lft, 3, 5, 3, 4},   {"cur_dwn", cur_dwn, 23, 5, 1, 0},  {"cur_dwn", cur_dwn, 4, 5, 5, 0},
      {"cur_up", cur_up, 1, 5, 1, 0},     {"cur_up", cur_up, 4, 5, 3, 0},     {"tab_hor", tab_hor, 3, 69, 3, 78},
      {"tab_hor", tab_hor, 3, 70, 4, 0},  {"tab_hor", tab_hor, 3, 0, 3, 9},   {"tab_hor", tab_hor, 3, 78, 4, 0},
      {"tab_hor", tab_hor, 23, 78, 1, 0},
  };
  walk(kv::ScreenMode::kUnprotected, steps, std::size(steps));
}

// Uses plain TEST so that the fixture's fields are not set up. With no field to follow, the marker
// falls at (23, 77).
TEST(FormCursorWithoutFields, EveryKeyStaysPut) {
  probe::Screen s;
  s.end_of_data_after_last_field();
  EXPECT_EQ(dbuf(23, 77), END_OF_DATA);
  for (Move move : {hom_cur, cur_rgt, cur_lft, cur_up, cur_dwn, tab_hor}) {
    s.run([&](HWND hwnd) {
      kv::set_screen_mode(kv::ScreenMode::kProtected);
      cur_row = 4;
      cur_col = 4;
      move(hwnd);
    });
    EXPECT_EQ(cur_row, 4);
    EXPECT_EQ(cur_col, 4);
  }
}

TEST_F(FormCursor, TypingStoresDataInFieldsAndLabelsInDesignMode) {
  s.run([](HWND hwnd) {
    kv::set_screen_mode(kv::ScreenMode::kProtected);
    cur_row = 2;
    cur_col = 20;
    which_cyan(hwnd, 'K');
    // Only the column is set again: the second character relies on cur_row still being 2 after the
    // first.
    cur_col = 10;
    which_cyan(hwnd, 'a');
    kv::set_screen_mode(kv::ScreenMode::kUnprotected);
    cur_row = 9;
    cur_col = 3;
    which_cyan(hwnd, 'L');
  });
  EXPECT_EQ(dbuf(2, 20), 'K');
  EXPECT_EQ(s.cell(2, 20).bg, probe::rgb(CLR_CYAN));
  EXPECT_EQ(dbuf(2, 10), 'a');
  EXPECT_EQ(s.cell(2, 10).bg, probe::rgb(CLR_WHITE));
  // A label typed in unprotected mode lands in buf, whereas the field characters above went to
  // dbuf.
  EXPECT_EQ(buf(9, 3), 'L');
  EXPECT_EQ(s.text(9, 3, 1), "L");
  EXPECT_EQ(s.cell(9, 3).fg, probe::rgb(CLR_DARKBLUE));
  EXPECT_EQ(s.cell(9, 3).bg, probe::rgb(CLR_DARKCYAN));
}

TEST_F(FormCursor, SpaceBlanksAndAdvancesAndWrapsAtTheEnd) {
  s.run([](HWND hwnd) {
    dbuf(2, 11) = 'x';
    dbuf(7, 68) = 'y';
    kv::set_screen_mode(kv::ScreenMode::kProtected);
    cur_row = 2;
    cur_col = 11;
    spc_bar(hwnd);
  });
  EXPECT_EQ(dbuf(2, 11), ' ');
  EXPECT_EQ(cur_col, 12);
  // The mode is not set here; kProtected still holds from the run before.
  s.run([](HWND hwnd) {
    cur_row = 7;
    cur_col = 68;
    spc_bar(hwnd);  // the last data cell: blank, then the first field
  });
  EXPECT_EQ(dbuf(7, 68), ' ');
  EXPECT_EQ(cur_row, 2);
  EXPECT_EQ(cur_col, 10);
  s.run([](HWND hwnd) {
    kv::set_screen_mode(kv::ScreenMode::kUnprotected);
    buf(9, 9) = 'Q';
    cur_row = 9;
    cur_col = 9;
    spc_bar(hwnd);
  });
  EXPECT_EQ(buf(9, 9), ' ');
  EXPECT_EQ(cur_col, 10);
}

TEST_F(FormCursor, DeleteInProtectedModeEmptiesEveryFieldAndBeepsOnce) {
  s.run([](HWND) {
    for (int c = 10; c < 15; ++c) dbuf(2, c) = 'a';
    dbuf(7, 60) = 'b';
    dbuf(3, 3) = 'k';  // a label cell keeps its byte
    kv::set_screen_mode(kv::ScreenMode::kProtected);
    cur_row = 7;
    cur_col = 62;
  });
  // Counted after the preparation, so the difference covers del_lne alone.
  const int bells = s.session().bells();
  s.run([](HWND hwnd) { del_lne(hwnd); });
  EXPECT_EQ(s.session().bells(), bells + 1);
  EXPECT_EQ(dbuf(2, 10), ' ');
  EXPECT_EQ(dbuf(7, 60), ' ');
  EXPECT_EQ(dbuf(3, 3), 'k');
  EXPECT_EQ(dbuf(7, 69), END_OF_DATA);
  EXPECT_EQ(cur_row, 2);
  EXPECT_EQ(cur_col, 10);
}

TEST_F(FormCursor, DeleteInTheMenuStateBlanksBuffersButKeepsFormNumbers) {
  s.run([](HWND hwnd) {
    buf(0, 0) = '0';
    buf(0, 1) = '1';
    buf(23, 76) = '>';
    buf(23, 77) = '0';
    buf(23, 78) = '1';
    kv::set_screen_mode(kv::ScreenMode::kMenu);
    del_lne(hwnd);
  });
  EXPECT_EQ(buf(0, 0), '0');
  EXPECT_EQ(buf(0, 1), ' ');
  EXPECT_EQ(buf(2, 10), ' ');  // the fields are gone too
  EXPECT_EQ(buf(23, 76), '>');
  EXPECT_EQ(buf(23, 77), '0');
  EXPECT_EQ(buf(23, 78), '1');
  // This is the cell where the marker sits on a form without fields, yet the delete leaves it
  // blank.
  EXPECT_EQ(dbuf(23, 77), ' ');
}

}  // namespace
