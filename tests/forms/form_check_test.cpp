// form_chk over every layout code, each with the cell it reports, and the
// referential form number.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "form_fixture.h"

namespace {

using Layout = std::function<void(kvtest::FormCells &)>;

// The layout is kept as a function because each test builds its own FormCells and draws on it only
// when it runs. bad_col is read only when expected is not 0.
struct LayoutCase {
  const char *what;
  Layout layout;  // drawn on row 3 from column 10
  int expected;
  int bad_col;
};
void PrintTo(const LayoutCase &c, std::ostream *os) { *os << '"' << c.what << '"'; }

// Ends every layout with a date field, so that the marker follows it and the
// referential number (07) is checked too.
void with_date_and_reference(kvtest::FormCells &form) {
  // The date goes last for a reason: a plain run right before the marker would consume it, and
  // form_chk would return 0 without looking at the referential number.
  form.field(20, 0, FLD_MONTH, 2).label(20, 2, "/").field(20, 3, FLD_DAY, 2).label(20, 5, "/");
  form.field(20, 6, FLD_YEAR, 2).label(23, 77, "07");
}

class FormCheck : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FormCheck, ReportsTheOffendingCell) {
  const LayoutCase &c = GetParam();
  kvtest::FormCells form;
  form.nulls();
  c.layout(form);
  with_date_and_reference(form);
  form.finish();
  // The date and the 07 are valid, so an error can come only from the layout on row 3, and a
  // layout that expects 0 has to get through the whole check.
  EXPECT_EQ(form_chk(0), c.expected) << c.what;
  EXPECT_EQ(errcde, c.expected);
  if (c.expected != 0) {
    EXPECT_EQ(cur_row, 3) << c.what;
    EXPECT_EQ(cur_col, c.bad_col) << c.what;
  }
}

// Draws one run and the cell that ends it, at column 10 + width: a width of 3 puts it at 13. An
// empty text leaves the NULL cell from nulls() as the end. The lambda copies the pointer and not
// the text, so after must outlive it, as a string literal does.
Layout run(unsigned char code, int width, const char *after) {
  return [=](kvtest::FormCells &f) { f.field(3, 10, code, width).label(3, 10 + width, after); };
}

// Draws one cell per code from column 10 on, for runs that change their code midway. The elements
// are int so that field codes and a character such as '.' can share a list.
Layout cells(std::initializer_list<int> codes) {
  // Copied because the array behind an initializer_list is gone by the time the returned function
  // runs.
  std::vector<int> list(codes);
  return [list](kvtest::FormCells &f) {
    int col = 10;
    for (int code : list) f.field(3, col++, static_cast<unsigned char>(code), 1);
  };
}

// Most rows report the cell that breaks the run: after three cells from column 10 that is 13. For
// -7 it is the last Dollar cell, 11, and not the Cent cell at 12 that follows without a period. A
// period may end a FLD_NUM_L run but gives -19 after FLD_NUMKY_L, and a comma may end a
// FLD_ALPNAME run. Test names use the row's index, so a row inserted in the middle renames those
// after it.
INSTANTIATE_TEST_SUITE_P(
    Table, FormCheck,
    ::testing::Values(
        LayoutCase{"alpha ended by NULL", run(FLD_ALPHA_L, 3, ""), 0, 0},
        LayoutCase{"-2", run(FLD_ALPHA_L, 3, "X"), -2, 13}, LayoutCase{"-3", run(FLD_ALPHA_R, 3, "."), -3, 13},
        LayoutCase{"-4", run(FLD_ALPNAME, 3, "."), -4, 13},
        LayoutCase{"name ended by comma", run(FLD_ALPNAME, 3, ","), 0, 0},
        LayoutCase{"-5", cells({FLD_NUM_L, FLD_NUM_L, FLD_NUM_R}), -5, 12},
        LayoutCase{"number ended by period", run(FLD_NUM_L, 3, "."), 0, 0},
        LayoutCase{"-6", run(FLD_NUM_R, 2, "X"), -6, 12},
        LayoutCase{"-7 Cent without period", cells({FLD_DOLLAR, FLD_DOLLAR, FLD_CENT, FLD_CENT}), -7, 11},
        LayoutCase{"-8", run(FLD_DOLLAR, 3, "X"), -8, 13}, LayoutCase{"-9 no Cent", run(FLD_DOLLAR, 3, ".X"), -9, 14},
        LayoutCase{
            "-9 one Cent",
            [](kvtest::FormCells &f) { f.field(3, 10, FLD_DOLLAR, 3).label(3, 13, ".").field(3, 14, FLD_CENT, 1); }, -9,
            15},
        LayoutCase{
            "money",
            [](kvtest::FormCells &f) { f.field(3, 10, FLD_DOLLAR, 3).label(3, 13, ".").field(3, 14, FLD_CENT, 2); }, 0,
            0},
        LayoutCase{"-10", run(FLD_ALPNUM, 3, "X"), -10, 13}, LayoutCase{"-11", run(FLD_ASCII, 3, ","), -11, 13},
        LayoutCase{"-12", cells({FLD_MONTH, FLD_DAY}), -12, 11},
        LayoutCase{"-13", cells({FLD_MONTH, FLD_MONTH, '.'}), -13, 12},
        LayoutCase{"-14 Day missing",
                   [](kvtest::FormCells &f) {
                     // Day has only column 13, so the hyphen at 14 stands where its second cell
                     // belongs.
                     f.field(3, 10, FLD_MONTH, 2).label(3, 12, "-").field(3, 13, FLD_DAY, 1);
                     f.label(3, 14, "-").field(3, 15, FLD_YEAR, 2);
                   },
                   -14, 14},
        LayoutCase{"-13 second separator",
                   [](kvtest::FormCells &f) {
                     // Both Day cells are there, so the x at 15 is judged as a separator and gives
                     // the same code as a bad first one.
                     f.field(3, 10, FLD_MONTH, 2).label(3, 12, "-").field(3, 13, FLD_DAY, 2);
                     f.label(3, 15, "x").field(3, 16, FLD_YEAR, 2);
                   },
                   -13, 15},
        LayoutCase{"-15",
                   [](kvtest::FormCells &f) {
                     // Year has only column 16; the cell reported is 17, where its second cell is
                     // missing.
                     f.field(3, 10, FLD_MONTH, 2).label(3, 12, "-").field(3, 13, FLD_DAY, 2);
                     f.label(3, 15, "-").field(3, 16, FLD_YEAR, 1);
                   },
                   -15, 17},
        LayoutCase{"-16", run(FLD_ALPKY_L, 3, "X"), -16, 13}, LayoutCase{"-17", run(FLD_ALPKY_R, 3, "X"), -17, 13},
        LayoutCase{"-18", run(FLD_ALPNAMEKY, 3, "."), -18, 13},
        LayoutCase{"-19 NumKy not ended by period", run(FLD_NUMKY_L, 3, "."), -19, 13},
        LayoutCase{"-20", run(FLD_NUMKY_R, 3, ","), -20, 13}, LayoutCase{"-21", run(FLD_ALNMKY, 3, "X"), -21, 13},
        LayoutCase{"-22", run(FLD_ASCIIKY, 3, "X"), -22, 13},
        LayoutCase{"long key field", run(FLD_ALPKY_L, 60, ""), 0, 0}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

// An index key holds 77 characters: a longer key field is refused rather
// than having its keys cut. The field may run over a row break.
TEST(FormCheckKeys, KeyWiderThanAnIndexKeyIsRefused) {
  kvtest::FormCells form;
  // Columns 10 to 78 of row 3 give 69 cells and columns 0 to 8 of row 4 give 9, together 78. The
  // run counts as one field because column 78 is the last of its row.
  form.nulls().field(3, 10, FLD_ALNMKY, 69).field(4, 0, FLD_ALNMKY, 9);
  with_date_and_reference(form);
  form.finish();
  EXPECT_EQ(form_chk(0), LAYOUT_KEY_TOO_WIDE);
  EXPECT_EQ(cur_row, 4);
  EXPECT_EQ(cur_col, 8) << "the 78th cell";
  // Taking away the 78th cell leaves exactly 77, the widest key that passes.
  form.field(4, 8, CELL_NULL, 1);
  EXPECT_EQ(form_chk(0), 0);
}

TEST(FormCheckKeys, TwentyKeysPassTheTwentyFirstFails) {
  kvtest::FormCells form;
  form.nulls();
  for (int k = 0; k < 20; ++k) form.field(1 + k, 0, FLD_ALPKY_L, 2);
  with_date_and_reference(form);
  form.finish();
  EXPECT_EQ(form_chk(0), 0);

  kvtest::FormCells more;
  more.nulls();
  // Two fields to a row, at columns 0 and 40: k = 0 to 19 fill rows 1 to 10, and k = 20 lands on
  // row 1 + 20 / 2 = 11, the row reported. No date or referential number is needed, since the
  // count already ends the check.
  for (int k = 0; k < 21; ++k) more.field(1 + k / 2, 40 * (k % 2), FLD_NUMKY_R, 2);
  more.finish();
  EXPECT_EQ(form_chk(0), -88);
  EXPECT_EQ(cur_row, 11);
}

struct ReferenceCase {
  const char *typed;
  int expected;
  const char *stored;
};
void PrintTo(const ReferenceCase &c, std::ostream *os) { *os << '"' << c.typed << '"'; }

class FormCheckReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(FormCheckReference, TwoDigitsOneToSixteen) {
  const ReferenceCase &c = GetParam();
  kvtest::FormCells form;
  // The fields end in a date, so the scan reaches the marker and goes on to the number at row 23,
  // columns 77 and 78.
  form.nulls().field(0, 5, FLD_MONTH, 2).label(0, 7, "/").field(0, 8, FLD_DAY, 2).label(0, 10, "/");
  form.field(0, 11, FLD_YEAR, 2).label(23, 77, c.typed).finish();
  // Cleared first, so that a 1 afterwards can only come from form_chk accepting the form.
  form_has_fields = 0;
  EXPECT_EQ(form_chk(0), c.expected) << c.typed;
  // The number is read back from the type cells: an accepted single digit is rewritten with a
  // leading zero, a refused entry stays as typed.
  EXPECT_EQ(std::string({static_cast<char>(form.type_at(23, 77)), static_cast<char>(form.type_at(23, 78))}), c.stored);
  EXPECT_EQ(form_has_fields, c.expected == 0 ? 1 : 0);
  if (c.expected != 0) {
    EXPECT_EQ(cur_row, 23);
    EXPECT_EQ(cur_col, 77);
  }
}

// Both ends of the range are covered: 16 passes while 00 and 17 fail. " 7" and "7 " are both
// stored as "07".
INSTANTIATE_TEST_SUITE_P(Table, FormCheckReference,
                         ::testing::Values(ReferenceCase{" 7", 0, "07"}, ReferenceCase{"7 ", 0, "07"},
                                           ReferenceCase{"16", 0, "16"}, ReferenceCase{"00", -99, "00"},
                                           ReferenceCase{"17", -99, "17"}, ReferenceCase{"99", -99, "99"},
                                           ReferenceCase{"  ", -99, "  "}, ReferenceCase{"ab", -99, "ab"}),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

// After a plain run the terminating cell (here the marker) is consumed, so
// the referential number is not looked at.
TEST(FormCheckReferenceScan, MarkerRightAfterARunIsPassedOver) {
  kvtest::FormCells form;
  // Two blanks give -99 in the table above; here the run in columns 5 to 7 consumes the marker at
  // 8, so the result is 0.
  form.nulls().field(0, 5, FLD_ALPHA_L, 3).label(23, 77, "  ").finish();
  EXPECT_EQ(form_chk(0), 0);
}

}  // namespace
