// Oop-Run across fields and forms: MOVE/TO, STRCMP/WITH, DUE, and the
// printer output of a run in PRN.TXT byte for byte.
#include "steps_fixture.h"

namespace {

using namespace steps_test;

// Runs short step programs on the forms and compares the fields, or the printer output, with what
// the steps should leave. A test loads its program with start_with, types the field contents,
// starts with oop_run, answers the box of the FORM step with fill_in_box and lets the run continue
// with right_click. The run then goes on by itself until HALT, another FORM or a step that cannot
// be done.
class RunForms : public StepsTest {};

TEST_F(RunForms, MoveToCopiesWhatFitsAndLeavesTheRest) {
  start_with({{1, kQty, "FORM"},
              {1, kTen, "MOVE"},
              {1, kFour, "TO"},
              {1, kTen, "MOVE"},
              {1, kTwenty, "TO"},
              {1, kQty, "HALT"}});
  type_at(kTen.row, kTen.col, "ABCDEFGHIJ");
  type_at(kTwenty.row, kTwenty.col, "KLMNOPQRSTUVWXYZ1234");
  oop_run();
  fill_in_box(1);
  right_click();
  EXPECT_EQ(field(kFour.row, kFour.col, 4), "ABCD");
  // The ten cells of the source replace K to T; the cells from U on keep what was typed.
  EXPECT_EQ(field(kTwenty.row, kTwenty.col, 20), "ABCDEFGHIJUVWXYZ1234");
  EXPECT_TRUE(begin_prompt());
}

TEST_F(RunForms, MoveOnOneFormToAFieldOfAnother) {
  // The text taken by MOVE has to outlast the change of form, since TO comes only after the second
  // FORM has stopped the run.
  start_with({{1, kQty, "FORM"}, {1, kTen, "MOVE"}, {2, {2, 7}, "FORM"}, {2, {2, 7}, "TO"}, {2, {2, 7}, "HALT"}});
  type_at(kTen.row, kTen.col, "Pencils   ");
  oop_run();
  fill_in_box(1);
  right_click();
  fill_in_box(2);
  EXPECT_EQ(k().text(1, 1, 6), "Orders") << "form 2 is on the screen";
  EXPECT_TRUE(wait_prompt());
  right_click();
  EXPECT_EQ(field(2, 7, 8), "Pencils ");
  EXPECT_TRUE(begin_prompt());
}

TEST_F(RunForms, StrcmpWithSetsTheCompareFlag) {
  // Steps count from 1, so IFF 6 jumps over the HALT at step 5 to the MOVE. If the compare failed,
  // the run would halt there and the last field would stay blank.
  start_with({{1, kQty, "FORM"},
              {1, kFour, "STRCMP"},
              {1, kTen, "WITH"},
              {1, kQty, "IFF 6"},
              {1, kQty, "HALT"},
              {1, kFour, "MOVE"},
              {1, kTwenty, "TO"},
              {1, kQty, "HALT"}});
  type_at(kFour.row, kFour.col, "SAME");
  type_at(kTen.row, kTen.col, "SAMEOTHER ");
  oop_run();
  fill_in_box(1);
  right_click();
  EXPECT_EQ(field(kTwenty.row, kTwenty.col, 4), "SAME") << "the first four cells matched";
}

TEST_F(RunForms, DueWritesTheDateDaysLaterOrWaitsOnABadDate) {
  start_with({{1, kQty, "FORM"}, {1, kDate, "DUE 10"}, {1, kQty, "HALT"}});
  // Month, day and year are typed apart, at their own columns of the date field: 13/15/96 at
  // first.
  type_at(kDate.row, kDate.col, "13");
  type_at(kDate.row, 10, "15");
  type_at(kDate.row, 13, "96");
  oop_run();
  fill_in_box(1);
  right_click();
  const auto b = box(MBID_CANCEL);
  EXPECT_EQ(b.text, "Invalid month.");
  EXPECT_EQ(b.title, "Error:");
  EXPECT_FALSE(begin_prompt()) << "the run waits on the DUE step";
  type_at(kDate.row, kDate.col, "01");
  right_click();  // runs DUE again
  // 1/15/96 and 10 days; the month is written with a leading blank, not a zero.
  EXPECT_EQ(field(kDate.row, kDate.col, 8), " 1/25/96");
  EXPECT_TRUE(begin_prompt());
}

TEST_F(RunForms, PrintingWritesThePrinterBytesInOrder) {
  start_with({{1, kQty, "FORM"},
              {1, kQty, "PRINTER"},
              {1, kQty, "PRINT"},
              {1, kQty, "SPACE 79"},
              {1, kQty, "LF"},
              {1, kQty, "FF"},
              {1, kQty, "CR"},
              {1, kQty, "/*"},
              {1, kQty, "Total due"},
              {1, kQty, "FORM"},
              {1, kQty, "*/"},
              {1, kQty, "SPACE 99"},
              {1, kQty, "HALT"}});
  type_at(kQty.row, kQty.col, "42");
  oop_run();
  fill_in_box(1);
  right_click();
  EXPECT_TRUE(begin_prompt());
  const std::string out = printed();
  std::size_t at = 0;
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.substr(0, 2), "\r\n") << "CR LF after PRINTER";
  at = 2;
  // The printed form is 23 lines of 81 bytes and a last one of 78, 1941 bytes; the quantity stands
  // on the third line, 162 bytes in.
  const std::size_t form_bytes = 23 * 81 + 78;
  ASSERT_GE(out.size(), at + form_bytes);
  EXPECT_EQ(out.substr(at + 81 * 2, 9), " Qty: 42 ") << "the form with its data";
  at += form_bytes;
  const std::string rest = out.substr(at);
  // Between the comment marks FORM is plain text: it is printed right after Total due and opens no
  // box. SPACE 99 is cut to 79 blanks.
  EXPECT_EQ(rest, std::string(79, ' ') + "\n\r" + "\x0C" + "\r" + "Total dueFORM\n\r" + std::string(79, ' '))
      << "SPACE 79, LF then CR, FF, CR, the comment text, SPACE at most 79";
}

}  // namespace

namespace {

// Comment text is gathered in lines of at most 79 bytes.
TEST_F(RunForms, ALongCommentIsPrintedInLinesOf79) {
  std::vector<Step> program = {{1, kQty, "FORM"}, {1, kQty, "PRINTER"}, {1, kQty, "/*"}};
  // Eight statements of 11 letters make 88, so the first line breaks inside the last one, after
  // two of its letters, and 9 are left for the second line.
  for (int i = 0; i < 8; ++i) program.push_back({1, kQty, std::string(11, static_cast<char>('a' + i))});
  program.push_back({1, kQty, "*/"});
  program.push_back({1, kQty, "HALT"});
  start_with(program);
  oop_run();
  fill_in_box(1);
  right_click();
  EXPECT_TRUE(begin_prompt());
  std::string text;
  for (int i = 0; i < 8; ++i) text += std::string(11, static_cast<char>('a' + i));
  EXPECT_EQ(printed(), "\r\n" + text.substr(0, 79) + "\n\r" + text.substr(79) + "\n\r");
}

}  // namespace
