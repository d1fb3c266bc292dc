// The listing's sequencing rules, one case per rule and message.
#include <gtest/gtest.h>
#include <korvane/cells.h>
#include <korvane/screen.h>

#include <ostream>
#include <string>
#include <vector>

#include "../../korvane/src/steps/source_rules.h"
#include "../../korvane/src/steps/step_codes.h"

namespace {

using korvane::steps::check_listed;
using korvane::steps::ListedCell;

// One listing history and the statement tried after it. The members are filled by position, so an
// accepted case that needs its own cell must still spell out the title, although the title is
// compared only on refusal.
struct Case {
  std::vector<std::string> before;  // accepted statements listed first
  std::string statement;
  const char *text;  // nullptr: accepted
  // A refusal leaves the code of the last accepted statement: "*" after FORM, LOAD, "+" keeps the
  // 4 of "+". With nothing listed before, it stays 0.
  int code = 0;      // the last code afterwards
  const char *title = "Error:";
  // The default passes as an index field; FLD_ALPHA_L and FLD_NUM_R do not, unless relational is
  // set, as the SEARCH case shows.
  unsigned char cell = FLD_NUMKY_R;
  bool relational = false;
};

// Some cases come in pairs that differ in one earlier statement. A second FORM after GET makes
// UPDATE fail, yet a second FORM between MOVE and TO is accepted. A plain remark is accepted
// without changing the last code.
const Case kCases[] = {
    {{}, "LOAD", "FORM before LOAD/FLOAT or others.", 0},
    {{"FORM"}, "FLOAT", nullptr, 3},
    {{"FORM", "LOAD"}, "+", nullptr, 4},
    {{"FORM", "LOAD", "+"}, "*", "LOAD/FLOAT before +-*/,EQ,NE,GT,LT,GE,LE", 4},
    {{"FORM", "LOAD"}, "== 100", nullptr, 8},
    {{"FORM", "LOAD"}, "> 5", nullptr, 10},
    {{"FORM", "LOAD"}, "GE 3", nullptr, 11},
    {{"FORM", "LOAD"}, "<= 2", nullptr, 12},
    {{"FORM"}, "NE 1", "LOAD/FLOAT before +-*/,EQ,NE,GT,LT,GE,LE", 1},
    {{"FORM"}, "IFF 5", "EQ,NE,GT,LT,GE,LE before IFF.", 1},
    {{"FORM", "LOAD", "== 100"}, "IFF 9", nullptr, 14},
    {{"FORM"}, "STORE", "+,-,*,/,EQ,NE,GT,LT,GE,LE,% before STORE.", 1},
    {{"FORM", "LOAD", "% 10"}, "STORE", nullptr, 17},
    {{"FORM"}, "% 10", "LOAD/FLOAT/STORE before % nnn.nn.", 1},
    {{}, "DUE 30", "FORM before DUE n", 0},
    {{}, "GOTO 3", "FORM before GOTO n.", 0},
    {{"FORM"}, "GET", "It's not an index field.", 1, "Error:", FLD_ALPHA_L},
    {{}, "GET", "FORM before SEARCH or GET.", 0},
    {{"FORM"}, "SEARCH", nullptr, 19, "Error:", FLD_ALPHA_L, true},
    {{"FORM"}, "INSERT", "It's not an index field.", 1, "Error:", FLD_NUM_R},
    {{}, "INSERT", "FORM before INSERT.", 0},
    {{"FORM"}, "UPDATE", "GET before UPDATE.", 1},
    {{"FORM", "INSERT"}, "UPDATE", nullptr, 21},
    {{"FORM", "LOAD"}, "UPDATE", "Should be FORM, GET, then UPDATE.", 2, "Error:", FLD_ALPHA_L, true},
    {{"FORM", "GET", "LOAD"}, "UPDATE", nullptr, 21, "Error:", FLD_ALPHA_L, true},
    {{"FORM", "GET", "FORM"}, "UPDATE", "GET before UPDATE.", 1},
    {{"FORM"}, "DELETE", "GET before DELETE.", 1},
    {{"FORM", "GET"}, "DELETE", nullptr, 22},
    {{}, "CLOSE", nullptr, 23},
    {{}, "HALT", "FORM before HALT.", 0},
    {{}, "GOSUB 4", "FORM before GOSUB n or others.", 0},
    {{"FORM", "GOSUB 4"}, "GOSUB 5", "RETURN after GOSUB.", 25, "Error: Already called GOSUB."},
    {{"FORM"}, "RETURN", "GOSUB n before RETURN.", 1},
    {{"FORM", "GOSUB 4", "LOAD"}, "RETURN", nullptr, 26},
    {{}, "CLS", "FORM before CLS.", 0},
    {{}, "PRINTER", "FORM then PRINTER before PRINT.", 0},
    {{"FORM"}, "PRINT", "FORM then PRINTER before PRINT.", 1},
    {{"FORM", "PRINTER"}, "PRINT", nullptr, 35},
    {{"FORM"}, "FF", "PRINTER before FF.", 1},
    {{"FORM"}, "LF", "PRINTER before LF.", 1},
    {{"FORM"}, "CR", "PRINTER before CR.", 1},
    {{"FORM"}, "SPACE 3", "PRINTER before SPACE n.", 1},
    {{"FORM", "PRINTER", "LOAD"}, "SPACE 79", nullptr, 34},
    {{}, "STRCMP", "FORM before STRCMP.", 0},
    {{}, "MOVE", "FORM before MOVE.", 0},
    {{"FORM"}, "WITH", "STRCMP before WITH.", 1},
    {{"FORM"}, "TO", "MOVE before TO.", 1},
    {{"FORM", "MOVE", "FORM"}, "TO", nullptr, 29},
    {{"FORM"}, "/*", "PRINTER before /*", 1},
    {{"FORM", "PRINTER", "/*"}, "/*", "Already openned /*", 36},
    {{"FORM", "PRINTER", "/*"}, "LOAD", "Without closing */", 36, "Missing:"},
    {{"FORM", "PRINTER", "/*", "a remark"}, "*/", nullptr, 37},
    {{"FORM", "PRINTER", "/*", "*/"}, "*/", "Already closed */", 37},
    {{"FORM"}, "*/", "/* before */", 1},
    {{"FORM"}, "a remark", nullptr, 1},
};

// GoogleTest finds this overload by argument lookup and uses it to show the parameter, for example
// "FORM | LOAD | + | *".
void PrintTo(const Case &c, std::ostream *os) {
  for (const std::string &s : c.before) *os << s << " | ";
  *os << c.statement;
}

class ListingRules : public ::testing::TestWithParam<Case> {};

TEST_P(ListingRules, AcceptOrRefuseWithTheirMessages) {
  const Case &c = GetParam();
  // The rules remember earlier statements in global state, so without this a case would depend on
  // the one run before it.
  korvane::steps::clear_entry_state();
  // The same cell serves the earlier statements too, so they must also be acceptable on it.
  const ListedCell cell{c.cell, c.relational, true};
  for (const std::string &statement : c.before) {
    // A refusal here stops the case, because the history it is meant to test was never reached.
    ASSERT_FALSE(check_listed(statement, cell)) << statement;
  }
  const auto refusal = check_listed(c.statement, cell);
  if (c.text == nullptr) {
    EXPECT_FALSE(refusal) << refusal.text;
  } else {
    ASSERT_TRUE(refusal);
    // Compares the characters, not the pointers, so the table must repeat the messages exactly.
    EXPECT_STREQ(refusal.text, c.text);
    EXPECT_STREQ(refusal.title, c.title);
  }
  // Checked after both outcomes, so a refused statement that still changed the last code would be
  // noticed.
  EXPECT_EQ(step_code, c.code);
}

INSTANTIATE_TEST_SUITE_P(Statements, ListingRules, ::testing::ValuesIn(kCases));

}  // namespace
