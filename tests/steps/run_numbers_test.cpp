// Oop-Run on the number form: the accumulators, STORE into fields,
// percentages, comparisons with IFF, GOSUB and RETURN, end to end.
#include "steps_fixture.h"

namespace {

using namespace steps_test;

// Follows numbers from the fields through the accumulator and back: LOAD or FLOAT brings a value
// in, the arithmetic steps change it, comparisons set the flag that IFF tests, and STORE writes it
// to a field. Results are read off the screen, blanks included, because alignment is part of what
// is checked. The begin prompt tells a run that ended normally from one stopped by an error. Tests
// that run more than once keep one session, so fields carry over unless typed again.
class RunNumbers : public StepsTest {};

TEST_F(RunNumbers, LoadAddMultiplyStoreRightAlignedDroppingFromTheLeft) {
  // The accumulator goes 600, 617, 1234. The quantity is used by the + before the first STORE
  // overwrites it, and the second STORE shows that the accumulator still holds all four digits.
  start_with({{1, kQty, "FORM"},
              {1, kBig, "LOAD"},
              {1, kQty, "+"},
              {1, kFour, "*"},
              {1, kQty, "STORE"},
              {1, kBig, "STORE"},
              {1, kQty, "HALT"}});
  type_at(kBig.row, kBig.col, "600");
  type_at(kQty.row, kQty.col, "17");
  type_at(kFour.row, kFour.col, "2");
  oop_run();
  fill_in_box(1);
  EXPECT_TRUE(wait_prompt());
  right_click();
  EXPECT_EQ(field(kQty.row, kQty.col, 3), "234") << "1234 in a 3-cell field";
  EXPECT_EQ(field(kBig.row, kBig.col, 10), "      1234");
  EXPECT_TRUE(begin_prompt());
  EXPECT_EQ(k().cell(24, 47).fg, rgb(CLR_YELLOW));
  EXPECT_EQ(step_count, 0);
  EXPECT_TRUE(no_box());
}

TEST_F(RunNumbers, FloatTimesQuantityIntoMoneyThenAPercentage) {
  // 12.5 times 3 is 37.50. The percentage is taken of the accumulator, not of the price field,
  // which only receives the result: 3.75 replaces the 12.5 typed there.
  start_with({{1, kQty, "FORM"},
              {1, kPrice, "FLOAT"},
              {1, kQty, "*"},
              {1, kTotal, "STORE"},
              {1, kPrice, "%10"},
              {1, kQty, "HALT"}});
  type_at(kPrice.row, kPrice.col, "   12");
  type_at(kPrice.row, 14, "5 ");
  type_at(kQty.row, kQty.col, "3");
  oop_run();
  fill_in_box(1);
  right_click();
  EXPECT_EQ(field(kTotal.row, kTotal.col, 9), "    37.50");
  EXPECT_EQ(field(kPrice.row, kPrice.col, 8), "    3.75") << "10 % of 37.50";
  EXPECT_TRUE(begin_prompt());
}

TEST_F(RunNumbers, ALoopCountsWithASymbolComparisonAndIff) {
  // The quantity starts blank and loads as 0. Each pass adds 1 and stores it; while the value is
  // below 5, IFF 2 goes back to the first LOAD. At 5 the comparison fails and the run falls
  // through to HALT.
  start_with({{1, kQty, "FORM"},
              {1, kQty, "LOAD"},
              {1, kFour, "+"},
              {1, kQty, "STORE"},
              {1, kQty, "LOAD"},
              {1, kQty, "< 5"},
              {1, kQty, "IFF 2"},
              {1, kQty, "HALT"}});
  type_at(kFour.row, kFour.col, "1");
  oop_run();
  fill_in_box(1);
  right_click();
  EXPECT_EQ(field(kQty.row, kQty.col, 3), "  5");
  EXPECT_TRUE(begin_prompt());
}

TEST_F(RunNumbers, KeywordComparisonRelatesTheAccumulatorToTheField) {
  start_with({{1, kQty, "FORM"},
              {1, kQty, "LOAD"},
              {1, kBig, "EQ"},
              {1, kQty, "IFF 6"},
              {1, kQty, "HALT"},
              {1, kQty, "LOAD"},
              {1, kTen, "STORE"},
              {1, kQty, "HALT"}});
  type_at(kQty.row, kQty.col, "7");
  type_at(kBig.row, kBig.col, "7");
  oop_run();
  fill_in_box(1);
  right_click();
  EXPECT_EQ(field(kTen.row, kTen.col, 10), "         7") << "equal: IFF jumped over the HALT";
  type_at(kBig.row, kBig.col, "8");
  // Blanked because the first run left a 7 here, which would look like a STORE in the second run
  // too.
  type_at(kTen.row, kTen.col, "          ");
  oop_run();
  fill_in_box(1);
  right_click();
  EXPECT_EQ(field(kTen.row, kTen.col, 10), "          ") << "not equal: the HALT";
}

// GOSUB 5 at step 4, RETURN at 7: the subroutine began right after the
// GOSUB, so the run goes on at 8. GOSUB 9 at step 4, RETURN at 12: back to 5.
TEST_F(RunNumbers, GosubReturnBothWays) {
  struct Case {
    std::vector<Step> program;
    const char *qty, *big;
  };
  // In the first program 1 + 1 + 1 gives 3 for both fields, and returning to step 5 would add once
  // more. In the second the subroutine makes the quantity 2, and steps 5 to 7 then raise the other
  // field from 1 to 2.
  const std::vector<Case> cases = {
      {{{1, kQty, "FORM"},
        {1, kQty, "LOAD"},
        {1, kFour, "+"},
        {1, kQty, "GOSUB 5"},
        {1, kFour, "+"},
        {1, kQty, "STORE"},
        {1, kQty, "RETURN"},
        {1, kBig, "STORE"},
        {1, kQty, "HALT"}},
       "  3",
       "         3"},
      {{{1, kQty, "FORM"},
        {1, kQty, "LOAD"},
        {1, kBig, "STORE"},
        {1, kQty, "GOSUB 9"},
        {1, kBig, "LOAD"},
        {1, kFour, "+"},
        {1, kBig, "STORE"},
        {1, kQty, "HALT"},
        {1, kQty, "LOAD"},
        {1, kFour, "+"},
        {1, kQty, "STORE"},
        {1, kQty, "RETURN"}},
       "  2",
       "         2"},
  };
  start_with(cases[0].program);
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(n);
    // Twelve is the length of the longest program here; emptying that many steps keeps the tail of
    // one case from running on behind a shorter one.
    for (int i = 1; i <= 12; ++i) put_step(i, 0, kQty, "");
    put_program(cases[n].program);
    type_at(kQty.row, kQty.col, "1");
    type_at(kFour.row, kFour.col, "1");
    type_at(kBig.row, kBig.col, "          ");
    oop_run();
    fill_in_box(1);
    right_click();
    EXPECT_EQ(field(kQty.row, kQty.col, 3), cases[n].qty);
    EXPECT_EQ(field(kBig.row, kBig.col, 10), cases[n].big);
    EXPECT_TRUE(begin_prompt());
  }
}

TEST_F(RunNumbers, LoadReadsSignsBlanksAndZerosAsTheFieldHoldsThem) {
  // Each text fills all ten cells, so nothing of the previous case remains. Reading stops at the
  // first blank after a digit, which makes "1 2" load as 1, and STORE writes the value back
  // right-aligned.
  const std::vector<std::pair<std::string, std::string>> cases = {{"          ", "         0"},
                                                                  {"00        ", "         0"},
                                                                  {"-12       ", "       -12"},
                                                                  {"1 2       ", "         1"}};
  start_with({{1, kQty, "FORM"}, {1, kBig, "LOAD"}, {1, kBig, "STORE"}, {1, kQty, "HALT"}});
  for (const auto &[typed, stored] : cases) {
    SCOPED_TRACE(typed);
    type_at(kBig.row, kBig.col, typed);
    oop_run();
    fill_in_box(1);
    right_click();
    EXPECT_EQ(field(kBig.row, kBig.col, 10), stored);
  }
}

TEST_F(RunNumbers, DivisionByZeroEndsTheRunWithoutTheBeginPrompt) {
  // The divisor field is left blank and counts as 0; the 5 in the message is the accumulator's
  // value.
  start_with({{1, kQty, "FORM"}, {1, kQty, "LOAD"}, {1, kFour, "/"}, {1, kBig, "STORE"}, {1, kQty, "HALT"}});
  type_at(kQty.row, kQty.col, "5");
  oop_run();
  fill_in_box(1);
  right_click();
  const auto b = box(MBID_CANCEL);
  EXPECT_EQ(b.text, "Error: Number 5 divided by 0.");
  EXPECT_EQ(b.title, "OOP is terminated.");
  EXPECT_EQ(b.style, static_cast<ULONG>(MB_CANCEL | MB_ERROR));
  EXPECT_FALSE(begin_prompt());
  EXPECT_EQ(field(kBig.row, kBig.col, 10), "          ") << "the STORE never ran";
  EXPECT_EQ(step_count, 0);
}

TEST_F(RunNumbers, OverflowIsOutOfRange) {
  start_with({{1, kQty, "FORM"}, {1, kBig, "LOAD"}, {1, kBig, "*"}, {1, kBig, "STORE"}, {1, kQty, "HALT"}});
  // Ten nines fill the field, and their square is just under 10 to the 20th power, beyond a 64-bit
  // integer.
  type_at(kBig.row, kBig.col, "9999999999");
  oop_run();
  fill_in_box(1);
  right_click();
  const auto b = box(MBID_CANCEL);
  EXPECT_EQ(b.text, "Out of range.");
  EXPECT_EQ(b.style, static_cast<ULONG>(MB_CANCEL | MB_ERROR));
  EXPECT_EQ(field(kBig.row, kBig.col, 10), "9999999999") << "nothing stored";
}

TEST_F(RunNumbers, JumpsOutsideTheProgramEndTheRun) {
  // GOTO 111 is one past the 110 steps of a new table. In the second program the blank quantity
  // equals 0, so IFF 0 does jump, to a step below 1. Both end in the same box, which names IFF
  // even for the GOTO.
  const std::vector<std::vector<Step>> programs = {
      {{1, kQty, "FORM"}, {1, kQty, "GOTO 111"}},
      {{1, kQty, "FORM"}, {1, kQty, "LOAD"}, {1, kQty, "== 0"}, {1, kQty, "IFF 0"}},
  };
  start_with(programs[0]);
  for (const auto &program : programs) {
    put_program(program);
    oop_run();
    fill_in_box(1);
    right_click();
    const auto b = box(MBID_CANCEL);
    EXPECT_EQ(b.text, "OOP is terminated (caused by IFF n).");
    EXPECT_EQ(b.title, "Error: n < 1 / Out of limit.");
    EXPECT_FALSE(begin_prompt());
  }
}

TEST_F(RunNumbers, AnUnwrittenStepEndsTheRunAndTheButtonBeginsAgain) {
  start_with({{1, kQty, "FORM"}, {1, kQty, "LOAD"}, {1, kFour, "+"}, {1, kQty, "STORE"}});
  type_at(kFour.row, kFour.col, "1");
  oop_run();
  fill_in_box(1);
  right_click();
  EXPECT_TRUE(begin_prompt());
  EXPECT_EQ(field(kQty.row, kQty.col, 3), "  1");
  // After the end of a run the button starts from step 1 again, so the FORM box returns; the
  // quantity of 1 is loaded and becomes 2.
  right_click();  // begins again
  fill_in_box(1);
  s().chr('r', kv::display::kCtrl);  // and the key continues as the button does
  EXPECT_EQ(field(kQty.row, kQty.col, 3), "  2");
  EXPECT_TRUE(begin_prompt());
}

}  // namespace

namespace {

// Steps from a damaged file: a cell off the grid, a form number that does
// not exist, a statement that fills all 11 bytes without a NUL.
TEST_F(RunNumbers, DamagedStepsNeitherCrashNorOverrun) {
  // PRINTERXXXX is exactly 11 characters, so it leaves no room for a NUL. The bad cells come
  // first: the run must get past them for the later steps to print and for form 99 to be asked
  // for.
  start_with({{1, kQty, "FORM"},
              {1, {250, 250}, "LOAD"},
              {1, {250, 250}, "STORE"},
              {1, {200, 3}, "MOVE"},
              {1, kFour, "TO"},
              {1, kQty, "SPACE 999"},
              {1, kQty, "PRINTERXXXX"},
              {99, kQty, "FORM"}});
  oop_run();
  fill_in_box(1);
  right_click();
  fill_in_box(99);
  const auto failed = box();
  EXPECT_EQ(failed.text, "Error: seek error.") << "form 99 cannot be read";
  // SPACE 999 is cut to 79 blanks, and the CR LF after them shows that the overlong statement
  // still acted as PRINTER.
  EXPECT_EQ(printed(), std::string(79, ' ') + "\r\n");
  right_click();  // on past the FORM that failed: an unwritten step ends the run
  EXPECT_TRUE(begin_prompt());
}

}  // namespace
