// check_entries over one field at a time: the field sits at row 2, column 10,
// a label before it and NULL cells after it, as a designed form lays it out.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "form_fixture.h"

namespace {

// The typed text starts at the field's first cell, column 10, so bad_col is 10 plus the index of
// the refused character. A row that expects 0 leaves bad_col unread, because the stopping column
// then follows from width.
struct EntryCase {
  const char *what;
  unsigned char code;
  int width;
  std::string typed;
  int expected;
  int bad_col;  // column of the offending cell when expected != 0
};
// GoogleTest finds this through the namespace of EntryCase and shows a failing case by its label
// instead of the raw bytes of the struct.
void PrintTo(const EntryCase &c, std::ostream *os) { *os << '"' << c.what << '"'; }

class EntryChecks : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryChecks, FieldAgainstItsType) {
  const EntryCase &c = GetParam();
  kvtest::FormCells form;
  form.nulls().label(2, 2, "Entry:").field(2, 10, c.code, c.width).type(2, 10, c.typed).finish();
  const int result = check_entries(0);
  EXPECT_EQ(result, c.expected) << c.what;
  // The global has to agree with the returned value for an accepted field as well, where both are
  // 0.
  EXPECT_EQ(errcde, c.expected);
  if (c.expected != 0) {
    EXPECT_EQ(cur_row, 2);
    EXPECT_EQ(cur_col, c.bad_col) << c.what;
  } else {
    EXPECT_EQ(cur_col, 10 + c.width - 1) << "the scan stops on the field's last cell";
  }
}

// The error code follows the kind of field, not its alignment or whether it is a key: -1000 for
// alpha, -2000 for name, -3000 for number, -4000 for alphanumeric, -5000 for ASCII. In "1-2 " the
// sign has index 1, so column 11 is expected; in "  - " the sign itself at column 12 is reported,
// not the blank after it. The blank behind each hex escape also ends the escape; a hex digit there
// would be read as part of it.
INSTANTIATE_TEST_SUITE_P(Table, EntryChecks,
                         ::testing::Values(EntryCase{"blank alpha", FLD_ALPHA_L, 4, "    ", 0, 0},
                                           EntryCase{"letters", FLD_ALPHA_R, 4, "Ab c", 0, 0},
                                           EntryCase{"digit in alpha", FLD_ALPHA_L, 4, "AB1 ", -1000, 12},
                                           EntryCase{"apostrophe in alpha", FLD_ALPKY_L, 4, "O'B ", -1000, 11},
                                           EntryCase{"byte above 0x7E in alpha", FLD_ALPKY_R, 3, "A\xC4 ", -1000, 11},
                                           EntryCase{"name punctuation", FLD_ALPNAME, 8, "O'B,.-: ", 0, 0},
                                           EntryCase{"digit in name", FLD_ALPNAMEKY, 4, "Jo3 ", -2000, 12},
                                           EntryCase{"number with sign", FLD_NUM_R, 4, " -12", 0, 0},
                                           EntryCase{"sign at field start", FLD_NUM_L, 4, "+12 ", 0, 0},
                                           EntryCase{"sign after a digit", FLD_NUM_L, 4, "1-2 ", -3000, 11},
                                           EntryCase{"sign without digit after", FLD_NUMKY_R, 4, "  - ", -3000, 12},
                                           EntryCase{"letter in number", FLD_NUMKY_L, 3, "1x ", -3000, 11},
                                           EntryCase{"alphanumeric signs", FLD_ALPNUM, 8, "A-1#/,. ", 0, 0},
                                           EntryCase{"at sign in alphanumeric", FLD_ALNMKY, 3, "A@1", -4000, 11},
                                           EntryCase{"printable ASCII", FLD_ASCII, 4, "~ !@", 0, 0},
                                           EntryCase{"DEL in ASCII", FLD_ASCIIKY, 3, "a\x7F ", -5000, 11},
                                           EntryCase{"byte 0x80 in ASCII", FLD_ASCII, 2, "\x80 ", -5000, 10}),
                         [](const auto &info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs unique names, so two labels that differ only in punctuation
                           // would collide.
                           std::string name = info.param.what;
                           // The cast below matters because isalnum is undefined for a negative
                           // char.
                           for (char &ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// A name field may hold a comma label between its two parts.
TEST(EntryChecksName, CommaLabelInsideNameField) {
  kvtest::FormCells form;
  // Cells 0 to 2, the comma at 3 and cells 4 to 6 touch, with no NULL cell between the two parts.
  form.nulls().field(1, 0, FLD_ALPNAME, 3).label(1, 3, ",").field(1, 4, FLD_ALPNAME, 3);
  form.type(1, 0, "DOE").type(1, 4, "JO3").finish();
  // The comma joins the two parts into one run: the second part is checked.
  EXPECT_EQ(check_entries(0), -2000);
  // The digit is the third character of the second part: 4 + 2 = 6.
  EXPECT_EQ(cur_col, 6);
  // Replacing only the digit makes the same form pass, which shows that the comma was not the
  // cause of the error.
  form.type(1, 6, "E");
  EXPECT_EQ(check_entries(0), 0);
}

// Money: Dollar cells, a "." label, two Cent cells.
class MoneyEntry : public ::testing::Test {
 protected:
  // Dollar takes columns 5 to 8, the period 9 and Cent 10 and 11. finish() is left to each test,
  // which calls it once its amount is typed.
  void SetUp() override { form.nulls().field(3, 5, FLD_DOLLAR, 4).label(3, 9, ".").field(3, 10, FLD_CENT, 2); }
  kvtest::FormCells form;
};

TEST_F(MoneyEntry, DollarsAndCents) {
  form.type(3, 5, "  12").type(3, 10, "50").finish();
  EXPECT_EQ(check_entries(0), 0);
}

TEST_F(MoneyEntry, NegativeAmount) {
  // A sign is accepted in a Dollar cell when a digit follows it, as in a number field.
  form.type(3, 5, " -12").type(3, 10, "05").finish();
  EXPECT_EQ(check_entries(0), 0);
}

TEST_F(MoneyEntry, BadCentDigit) {
  // Cent cells share -3000 with the number fields; the x is in the second one, 10 + 1 = 11.
  form.type(3, 5, "  12").type(3, 10, "5x").finish();
  EXPECT_EQ(check_entries(0), -3000);
  EXPECT_EQ(cur_col, 11);
}

TEST_F(MoneyEntry, SignInCentFails) {
  // The digit after the sign does not help here: a Cent cell refuses the sign itself, so the first
  // Cent cell is reported.
  form.type(3, 5, "   1").type(3, 10, "-5").finish();
  EXPECT_EQ(check_entries(0), -3000);
  EXPECT_EQ(cur_col, 10);
}

// Dates: MM/DD/YY at row 4, column 20.
struct DateCase {
  const char *typed;
  int expected;
  int bad_col;
  const char *stored;  // the data bytes afterwards
};
void PrintTo(const DateCase &c, std::ostream *os) { *os << '"' << c.typed << '"'; }

class DateEntry : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateEntry, Checked) {
  const DateCase &c = GetParam();
  kvtest::FormCells form;
  // Month takes columns 20 and 21, Day 23 and 24, Year 26 and 27. The typed text spans all eight
  // cells, so its characters at index 2 and 5 fall on the separators' columns. The slash and the
  // hyphen are mixed on purpose of the case: the two separators need not match.
  form.nulls()
      .field(4, 20, FLD_MONTH, 2)
      .label(4, 22, "/")
      .field(4, 23, FLD_DAY, 2)
      .label(4, 25, "-")
      .field(4, 26, FLD_YEAR, 2)
      .type(4, 20, c.typed)
      .finish();
  EXPECT_EQ(check_entries(0), c.expected) << c.typed;
  if (c.expected != 0) EXPECT_EQ(cur_col, c.bad_col) << c.typed;
  else EXPECT_EQ(cur_col, 27);
  // Compared after an error too: a refused date keeps its bytes as typed.
  EXPECT_EQ(form.data(4, 20, 8), c.stored);
}

// An error points at the first cell of the bad part: in "04 1x 96" the x is in column 24, yet 23
// is expected. An accepted single digit moves to the left cell of its part, so " 1  5 96" is
// stored as "1  5  96". February 29 passes with year 96 and fails with 00, and a date left blank
// passes.
INSTANTIATE_TEST_SUITE_P(
    Table, DateEntry,
    ::testing::Values(DateCase{"        ", 0, 0, "        "}, DateCase{"12 31 95", 0, 0, "12 31 95"},
                      DateCase{" 1  5 96", 0, 0, "1  5  96"}, DateCase{"02 29 96", 0, 0, "02 29 96"},
                      DateCase{"02 29 00", -8000, 23, "02 29 00"}, DateCase{"13 01 96", -7000, 20, "13 01 96"},
                      DateCase{"00 01 96", -7000, 20, "00 01 96"}, DateCase{"04 31 96", -8000, 23, "04 31 96"},
                      DateCase{"04 00 96", -8000, 23, "04 00 96"}, DateCase{"04 1x 96", -8000, 23, "04 1x 96"},
                      DateCase{"04 01 9 ", -6000, 26, "04 01 9 "}, DateCase{"a4 01 96", -7000, 20, "a4 01 96"}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

// The scan stops at the End-of-data marker: nothing after it is checked.
TEST(EntryChecksScan, StopsAtEndOfData) {
  kvtest::FormCells form;
  form.nulls().field(0, 5, FLD_ALPHA_L, 3).type(0, 5, "ABC").finish();
  form.type(0, 9, "123");  // data bytes past the marker (cell 8) are not looked at
  EXPECT_EQ(check_entries(0), 0);
}

TEST(EntryChecksScan, FirstBadFieldWins) {
  kvtest::FormCells form;
  // Both fields hold a bad character. The result must be the number's -3000 from row 1, not the
  // -1000 that the digit in the alpha field on row 2 would give.
  form.nulls().field(1, 0, FLD_NUM_L, 3).field(2, 0, FLD_ALPHA_L, 3);
  form.type(1, 0, "1a ").type(2, 0, "1  ").finish();
  EXPECT_EQ(check_entries(0), -3000);
  EXPECT_EQ(cur_row, 1);
  EXPECT_EQ(cur_col, 1);
}

}  // namespace
