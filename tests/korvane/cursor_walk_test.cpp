// Keys on a form held in the buffers: the cursor walk of data entry
// (protected mode) and of form design (unprotected mode).
#include <gtest/gtest.h>

#include <cstring>

#include "korvane/cells.h"
#include "korvane_session.h"
#include "states_print.h"

namespace {

using namespace korvane_test;

// Fields: (3, 10..13) AlpKy (L), (3, 20..24) Alpha (L), (6, 5..8) Num (R);
// End-of-data at (6, 9).
void put_form() {
  // Blanks every cell of both buffers, so nothing from an earlier test remains around the fields.
  std::memset(wbuf, ' ', KV_CELLS);
  std::memset(wdbuf, ' ', KV_CELLS);
  // The cells of a row lie side by side, one byte each: 4 bytes from column 10 cover columns
  // 10..13.
  std::memset(&buf(3, 10), FLD_ALPKY_L, 4);
  std::memset(&buf(3, 20), FLD_ALPHA_L, 5);
  std::memset(&buf(6, 5), FLD_NUM_R, 4);
  // Goes into dbuf, not buf, right behind the Num field, which makes (6, 8) the last cell of the
  // data.
  dbuf(6, 9) = END_OF_DATA;
}

// Compares the program's own position and the cursor the session shows, so a move that updates
// just one of them fails.
void expect_at(Korvane &k, int row, int col, const char *after) {
  EXPECT_EQ(cur_row, row) << after;
  EXPECT_EQ(cur_col, col) << after;
  EXPECT_EQ(k.cursor().row, row) << after;
  EXPECT_EQ(k.cursor().col, col) << after;
}

TEST(CursorWalk, ProtectedMode) {
  Korvane k;
  k.maximise();
  put_form();
  kv::set_screen_mode(kv::ScreenMode::kProtected);
  // The click lands away from every field, so (3, 10) comes from homing and not from the place
  // clicked.
  k.click(10, 40, 2);  // the right button homes the cursor
  expect_at(k, 3, 10, "home");
  k.s().type("ab");
  // In protected mode typing goes into dbuf; the unprotected test below finds it in buf.
  EXPECT_EQ(dbuf(3, 10), 'a');
  EXPECT_EQ(dbuf(3, 11), 'b');
  EXPECT_EQ(k.text(3, 10, 2), "ab");
  EXPECT_EQ(k.cell(3, 10).bg, rgb(CLR_CYAN));  // a key field
  expect_at(k, 3, 12, "typing");
  k.s().key(Key::Tab);
  expect_at(k, 3, 20, "Tab");
  k.s().key(Key::Right);
  expect_at(k, 3, 21, "Right");
  // The first Left reaches column 20, the second jumps the gap to column 13, the last cell of the
  // field before.
  k.s().key(Key::Left);
  k.s().key(Key::Left);
  expect_at(k, 3, 13, "Left twice");
  // Rows without fields are passed over, and the column is not kept: 13 becomes 5, the start of
  // the field in row 6.
  k.s().key(Key::Down);
  expect_at(k, 6, 5, "Down");
  k.s().type("1234");  // the last cell of the data: the cursor stays
  expect_at(k, 6, 8, "typing the last field");
  EXPECT_EQ(k.cell(6, 5).bg, rgb(CLR_WHITE));
  // Unlike typing, Right does leave the last cell and wraps to the first field.
  k.s().key(Key::Right);
  expect_at(k, 3, 10, "Right from the last cell");
  k.s().key(Key::Up);
  expect_at(k, 3, 10, "Up from the first field row");
  k.s().key(Key::Enter);
  expect_at(k, 6, 5, "Enter");
  k.s().key(Key::Enter);
  expect_at(k, 3, 10, "Enter on the last field row");
  k.s().key(Key::Space);
  EXPECT_EQ(dbuf(3, 10), ' ');
  expect_at(k, 3, 11, "Space");
}

TEST(CursorWalk, UnprotectedMode) {
  Korvane k;
  k.maximise();
  put_form();
  kv::set_screen_mode(kv::ScreenMode::kUnprotected);
  k.s().key(Key::F8);  // homes the cursor
  expect_at(k, 1, 0, "home");
  k.s().type("Name");
  EXPECT_EQ(std::string(&buf(1, 0), 4), "Name");
  EXPECT_EQ(k.text(1, 0, 4), "Name");
  EXPECT_EQ(k.cell(1, 0).fg, rgb(CLR_DARKBLUE));
  EXPECT_EQ(k.cell(1, 0).bg, rgb(CLR_DARKCYAN));
  expect_at(k, 1, 4, "typing");
  k.s().key(Key::Tab);
  expect_at(k, 1, 13, "Tab");
  k.s().key(Key::Enter);
  expect_at(k, 2, 0, "Enter");
  // Going back from column 0 lands on column 78 of the row above, the same column from which
  // typing wraps forward next.
  k.s().key(Key::Backspace);
  expect_at(k, 1, 78, "Backspace");
  k.s().type("x");
  expect_at(k, 2, 0, "typing in column 78");
  // The first Up goes from row 2 to row 1, the second changes nothing: row 0 is not entered.
  k.s().key(Key::Up);
  k.s().key(Key::Up);
  expect_at(k, 1, 0, "Up at the top");
  k.s().key(Key::Space);
  EXPECT_EQ(buf(1, 0), ' ');
  expect_at(k, 1, 1, "Space");
}

TEST(CursorWalk, EscapeMakesTheReadyStateAndBeeps) {
  Korvane k;
  k.maximise();
  put_form();
  kv::set_screen_mode(kv::ScreenMode::kProtected);
  // Counted beforehand, so the check is for exactly one more bell, whatever rang earlier.
  const int bells = k.s().bells();
  k.s().key(Key::Esc);
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kReady);
  EXPECT_EQ(korvane::pending(), korvane::PendingCommand::kEscaped);
  EXPECT_EQ(k.s().bells(), bells + 1);
  expect_at(k, 3, 10, "Esc");
}

}  // namespace

namespace {

using namespace korvane_test;

TEST(StepGuard, RelationalInsertHoldsBackOtherCommands) {
  Korvane k;
  k.maximise();
  put_form();
  buf(0, 0) = '0';
  buf(0, 1) = '2';  // form 2 ...
  buf(23, 77) = '0';
  buf(23, 78) = '1';  // ... related to form 1
  kv::set_screen_mode(kv::ScreenMode::kProtected);
  step_code = 20;  // a step program is inserting
  k.s().key(Key::F3);
  auto box = k.s().open_message_box();
  // Has to be fatal, as the lines below dereference the box.
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "You're inserting a set of relational records.");
  EXPECT_EQ(box->title, "Please complete the task.");
  EXPECT_EQ(box->style, static_cast<ULONG>(MB_OK | MB_ERROR));
  k.s().answer(MBID_OK);
  // The refusal of F3 stays in the list, so the loop starts behind it and looks only at boxes F4
  // brings; with none it passes.
  const auto shown = k.s().message_boxes().size();
  k.s().key(Key::F4);  // insertion itself goes on (here without files to insert into)
  const auto boxes = k.s().message_boxes();
  for (std::size_t i = shown; i < boxes.size(); ++i)
    EXPECT_NE(boxes[i].text, "You're inserting a set of relational records.");
}

}  // namespace
