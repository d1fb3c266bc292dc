// The Source dialog end to end: pages of 20, the HALT that closes a
// program, Delete, Swap, Modify, the "X" mark and the listing's messages.
#include "../../korvane/src/steps/step_codes.h"
#include "step_fixture.h"

namespace {

using namespace step_test;

// Each test writes its program to disk first, because start_with_program() loads the table from
// that file through Oop-Open, and only then opens the dialog. The listing starts on screen row 7,
// so on the first page step n stands on row n + 6, which is how the row numbers below are found.
class Source : public StepTest {};

// FORM, then LOAD and STORE by turns, with FORM again at the top of every
// page of 20.
std::vector<Line> loads_and_stores(int steps) {
  std::vector<Line> lines;
  while (static_cast<int>(lines.size()) < steps) {
    // The count before the push is the zero-based index: steps 1 and 21 get 0 and so FORM, step 2
    // gets LOAD, step 3 STORE, and step 20 gets 19 and ends its page on LOAD.
    const std::size_t on_page = lines.size() % 20;
    lines.push_back({on_page == 0 ? "FORM" : on_page % 2 == 1 ? "LOAD" : "STORE"});
  }
  return lines;
}

TEST_F(Source, ListsInPagesOfTwentyThenStartsAgain) {
  write_program(loads_and_stores(110));
  start_with_program();
  open_source();
  for (int first = 1; first <= 101; first += 20) {
    list();
    // The text after << is evaluated only when the assertion fails, so the box is dereferenced
    // only when there is one.
    ASSERT_FALSE(s().open_message_box()) << s().open_message_box()->text;
    EXPECT_EQ(k().text(6, 1, 36), "STEP #  FORM #  ROW #  COL #  SYNTAX");
    EXPECT_EQ(listed_step(7), std::to_string(first));
    // The sixth page starts at 101 and holds ten steps, so 110 stands on row 7 + 110 - 101 = 16
    // and row 17 must be blank.
    const int last = std::min(first + 19, 110);
    EXPECT_EQ(listed_step(7 + last - first), std::to_string(last));
    if (last == 110) {
      EXPECT_EQ(listed_step(17), "");
    }
  }
  list();
  EXPECT_EQ(listed_step(7), "1");
  EXPECT_EQ(listed_statement(7), "FORM");
  // The clock, the date and the key help line are covered whole: nothing of
  // them is left beside the listing in column 0.
  for (int row = 24; row <= 26; ++row) EXPECT_EQ(k().text(row, 0, 1), " ") << row;
  EXPECT_EQ(listed_line(8), "  2       1       2      5     LOAD          ");
  EXPECT_EQ(k().cell(7, 3).bg, entry_test::rgb(CLR_DARKBLUE));
}

TEST_F(Source, AProgramLongerThanAPageIsCheckedAcrossThePageBreak) {
  // Filling starts at step 3 and ends at step 20, so the GOSUB and its target fall on different
  // pages.
  std::vector<Line> lines{{"FORM"}, {"GOSUB 21"}};
  while (lines.size() < 20) lines.push_back({lines.size() % 2 == 0 ? "LOAD" : "STORE"});
  lines.push_back({"RETURN"});  // step 21: the GOSUB of step 2 is still open
  lines.push_back({"HALT"});
  write_program(lines);
  start_with_program();
  open_source();
  list();
  // An open GOSUB at the end of a full page is not yet an error, since the program goes on. The
  // check state has to survive until the next List, or the RETURN would be refused there.
  EXPECT_FALSE(s().open_message_box());
  list();
  EXPECT_FALSE(s().open_message_box()) << s().open_message_box()->text;
  EXPECT_EQ(listed_statement(7), "RETURN");
  // Column 45 is where a refused statement gets its "X"; a blank means RETURN was accepted.
  EXPECT_EQ(k().text(7, 45, 1), " ");
  EXPECT_EQ(listed_statement(8), "HALT");
}

TEST_F(Source, HaltClosesTheProgramAtItsFirstEmptyStep) {
  auto lines = loads_and_stores(7);
  lines[6].row = 4;  // step 7 on the city field
  lines[6].col = 7;
  write_program(lines);
  start_with_program();
  open_source();
  list();
  EXPECT_FALSE(s().open_message_box());
  // The added HALT takes its row and column from the step before it, here 4 and 7 from step 7, not
  // the default 2 and 5.
  EXPECT_EQ(listed_line(14), "  8       1       4      7     HALT          ");
  EXPECT_EQ(step(8).statement, "HALT");
  EXPECT_EQ(step_count, 8);
  EXPECT_EQ(listed_step(15), "");

  // The next List starts after it and closes the program again.
  list();
  EXPECT_EQ(listed_line(7), "  9       1       4      7     HALT          ");
  EXPECT_EQ(listed_step(8), "");
  EXPECT_EQ(step(9).statement, "HALT");
  EXPECT_EQ(step_count, 9);

  // Table-Store writes both into the file.
  ASSERT_TRUE(s().click_item(kCancel));
  s().chr('u', kv::display::kCtrl);
  const std::string file = get(kProgram);
  // The file is an 84-byte header and 111 elements of 124 bytes, one more than the 110 steps. Step
  // n starts at 84 + (n - 1) * 124, so step 8 is at 952, with its row at + 40, its column at + 44
  // and its statement from + 48.
  ASSERT_EQ(file.size(), 84u + 111u * 124u);
  EXPECT_EQ(file.substr(84 + 7 * 124 + 48, 5), std::string("HALT\0", 5));
  EXPECT_EQ(file[84 + 7 * 124 + 40], 4);
  EXPECT_EQ(file[84 + 7 * 124 + 44], 7);
  EXPECT_EQ(file.substr(84 + 8 * 124 + 48, 5), std::string("HALT\0", 5));
}

// Unlike a HALT the listing adds itself, one already in the program does not move the next List
// past it: the LOAD in step 6 stays unlisted and the page begins at step 1 again.
TEST_F(Source, APageEndsAtAHaltAndIsShownAgain) {
  auto lines = loads_and_stores(4);
  lines.push_back({"HALT"});
  lines.push_back({"LOAD"});
  write_program(lines);
  start_with_program();
  open_source();
  for (int twice = 0; twice < 2; ++twice) {
    list();
    EXPECT_EQ(listed_statement(11), "HALT");
    EXPECT_EQ(listed_step(12), "");
    EXPECT_EQ(listed_step(7), "1");
  }
}

TEST_F(Source, DeleteOneStepOrARange) {
  write_program({{"FORM"}, {"LOAD"}, {"STORE"}, {"FLOAT"}, {"STORE"}, {"LOAD"}, {"STORE"}});
  start_with_program();
  const std::string last_before = element_bytes(110);
  open_source();

  // With no To # given only step 3 goes. Steps 4 to 7 move up by one, which leaves step 7 empty,
  // while element 110 at the table's end must stay byte for byte the same.
  fill(kStep, "3");
  ASSERT_TRUE(s().click_item(kDelete));
  EXPECT_FALSE(s().open_message_box());
  EXPECT_EQ(step(3).statement, "FLOAT");
  EXPECT_EQ(step(6).statement, "STORE");
  EXPECT_EQ(step(7).statement, "HALT");  // the emptied step closes the program
  EXPECT_EQ(element_bytes(110), last_before);
  EXPECT_EQ(listed_statement(9), "FLOAT");

  // The numbers refer to the program as the first Delete left it: LOAD, FLOAT and STORE go, and
  // the old steps 5 to 7 become 2 to 4.
  fill(kStep, "2");
  fill(kTo, "4");
  ASSERT_TRUE(s().click_item(kDelete));
  EXPECT_EQ(step(1).statement, "FORM");
  EXPECT_EQ(step(2).statement, "LOAD");
  EXPECT_EQ(step(3).statement, "STORE");
  EXPECT_EQ(step(4).statement, "HALT");
  EXPECT_EQ(listed_statement(10), "HALT");

  // Both numbers are within 1 to 110, so it is their order alone that is refused. The box stays
  // open here and TearDown() answers it.
  fill(kStep, "5");
  fill(kTo, "3");
  ASSERT_TRUE(s().click_item(kDelete));
  const auto box = s().open_message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Invalid To #.");
  EXPECT_EQ(box->title, "Error: Step # > To #.");
  EXPECT_EQ(box->style, static_cast<ULONG>(MB_OK | MB_ERROR));
}

TEST_F(Source, SwapExchangesTheStepRecordsOnly) {
  write_program({{"FORM", 2, 5}, {"LOAD", 3, 7}, {"STORE"}, {"LOAD"}, {"STORE"}, {"LOAD"}, {"FLOAT", 4, 9}});
  start_with_program();
  const std::string two = element_bytes(2), seven = element_bytes(7);
  open_source();
  fill(kStep, "2");
  fill(kTo, "7");
  ASSERT_TRUE(s().click_item(kSwap));
  EXPECT_FALSE(s().open_message_box());
  const std::string now_two = element_bytes(2), now_seven = element_bytes(7);
  for (std::size_t i = 0; i < 124; ++i) {
    // Bytes 36, 40 and 44 begin the record's numbers and 48 to 58 hold the statement. Every other
    // byte must stay with its element, so a swap of whole elements would fail here.
    const bool step_byte = i == 36 || i == 40 || i == 44 || (i >= 48 && i < 59);
    EXPECT_EQ(now_two[i], step_byte ? seven[i] : two[i]) << i;
    EXPECT_EQ(now_seven[i], step_byte ? two[i] : seven[i]) << i;
  }
  EXPECT_EQ(step(2).row, 4);
  EXPECT_EQ(step(2).col, 9);
  EXPECT_EQ(listed_line(8), "  2       1       4      9     FLOAT         ");
  EXPECT_EQ(listed_line(13), "  7       1       3      7     LOAD          ");
}

TEST_F(Source, StepNumbersAreChecked) {
  write_program(loads_and_stores(3));
  start_with_program();
  open_source();
  struct Case {
    std::string step, to;
    ULONG button;
    const char *text, *title;
    ULONG style;
  };
  // Step # is checked before To #: "x1" with Swap complains of the step although To # is empty
  // too. Only Swap is shown to insist on a To #.
  const Case cases[] = {
      {"", "", kModify, "Enter the Step #.", "Missing:", MB_ENTER | MB_QUERY},
      {"0", "", kModify, "Invalid Step #.", "0 < n > 110", MB_OK | MB_ERROR},
      {"111", "", kDelete, "Invalid Step #.", "0 < n > 110", MB_OK | MB_ERROR},
      {"x1", "", kSwap, "Invalid Step #.", "0 < n > 110", MB_OK | MB_ERROR},
      {"2", "", kSwap, "Enter the To #.", "Missing:", MB_OK | MB_QUERY},
      {"2", "999", kSwap, "Invalid To #.", "0 < n > 110", MB_OK | MB_ERROR},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.step + "/" + c.to);
    // The dialog stays open from case to case, so both entries are filled each time, even with an
    // empty text, to clear what the last case left.
    fill(kStep, c.step);
    fill(kTo, c.to);
    ASSERT_TRUE(s().click_item(c.button));
    const auto box = s().open_message_box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, c.text);
    EXPECT_EQ(box->title, c.title);
    EXPECT_EQ(box->style, c.style);
    // MB_OK is zero, so this mask singles out the one box that has an Enter button.
    s().answer(c.style & MB_ENTER ? MBID_ENTER : MBID_OK);
    EXPECT_TRUE(s().dialog());
  }
}

TEST_F(Source, ModifyChoosesTheStepForTheSyntaxDialog) {
  write_program(loads_and_stores(5));
  start_with_program();
  open_source();
  fill(kStep, "4");
  ASSERT_TRUE(s().click_item(kModify));
  const auto box = s().open_message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Point the cursor to field then point-and-click the Oop-Syntax.");
  EXPECT_EQ(box->title, "To modify Step # 4");
  EXPECT_EQ(box->style, static_cast<ULONG>(MB_OK | MB_INFORMATION));
  // The chosen step is listed alone at the top, so step 4 is on row 7 rather than 10.
  EXPECT_EQ(listed_line(7), "  4       1       2      5     LOAD          ");
  s().answer(MBID_OK);
  EXPECT_FALSE(s().dialog());
  EXPECT_TRUE(korvane::steps::entry_state().modify);
  // The choice outlives the dialog in the modify flag, the step count and the current element, and
  // all three must name step 4.
  EXPECT_EQ(step_count, 4);
  EXPECT_EQ(tbl_current, lst_fetch(tbl_list, 4));

  // Opening Source again and cancelling drops the pending change.
  open_source();
  ASSERT_TRUE(s().click_item(kCancel));
  EXPECT_FALSE(korvane::steps::entry_state().modify);
}

TEST_F(Source, ARefusedStatementIsMarkedAndTheListingGoesOn) {
  // "+" follows LOAD and passes; "*" in step 4 follows "+" and is refused, so only row 10 gets the
  // mark.
  write_program({{"FORM"}, {"LOAD"}, {"+"}, {"*"}, {"STORE"}, {"HALT"}});
  start_with_program();
  open_source();
  list();
  const auto box = s().open_message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "LOAD/FLOAT before +-*/,EQ,NE,GT,LT,GE,LE");
  EXPECT_EQ(box->title, "Error:");
  EXPECT_EQ(box->style, static_cast<ULONG>(MB_OK | MB_ERROR));
  s().answer(MBID_OK);
  EXPECT_FALSE(s().open_message_box());  // STORE is checked against "+"
  EXPECT_EQ(k().text(10, 45, 1), "X");
  EXPECT_EQ(k().cell(10, 45).fg, entry_test::rgb(CLR_RED));
  EXPECT_EQ(k().cell(10, 45).bg, entry_test::rgb(CLR_DARKBLUE));
  EXPECT_EQ(k().text(9, 45, 1), " ");
  EXPECT_EQ(k().text(11, 45, 1), " ");
  EXPECT_EQ(listed_statement(12), "HALT");
  // The error code still tells of the refusal although the listing went on to HALT.
  EXPECT_EQ(errcde, -1);
  EXPECT_EQ(step_code, 0);  // a failed check leaves no last code
}

TEST_F(Source, WhatIsLeftOpenIsReportedAtTheEnd) {
  write_program({{"FORM"}, {"GOSUB 5"}, {"LOAD"}});
  start_with_program();
  open_source();
  list();
  const auto box = s().open_message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Without ending GOSUB.");
  EXPECT_EQ(box->title, "Missing: RETURN.");
  EXPECT_EQ(box->style, static_cast<ULONG>(MB_OK | MB_ERROR));
  s().answer(MBID_OK);
  // The missing RETURN does not keep the program from being closed: HALT is still put in step 4,
  // the first empty one.
  EXPECT_EQ(listed_statement(10), "HALT");
}

}  // namespace
