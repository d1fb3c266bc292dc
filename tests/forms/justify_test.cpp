// mark_blank_fields and justify_fields over single fields and small forms.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "form_fixture.h"

namespace {

// Each test lays out a form in a FormCells, runs the entry functions on it through the global
// buffers, and compares the data and type cells afterwards. finish() comes after the fields are
// laid out, because it puts the marker behind the last field cell it finds. The usual order is
// check_entries, mark_blank_fields, justify_fields: marking swaps the type codes of empty fields
// for mark codes, and justifying puts the field codes back. Some tests leave out steps to look at
// marking alone or at unchecked data.
struct AlignCase {
  unsigned char code;
  std::string typed;
  std::string aligned;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AlignCase; failures then show the typed text.
void PrintTo(const AlignCase &c, std::ostream *os) { *os << '"' << c.typed << '"'; }

class Justify : public ::testing::TestWithParam<AlignCase> {};

TEST_P(Justify, AlignsToItsSide) {
  const AlignCase &c = GetParam();
  const int width = static_cast<int>(c.typed.size());
  kvtest::FormCells form;
  // For a width of 4 the field covers columns 3 to 6, and the marker goes to (5, 7).
  form.nulls().label(5, 0, "X:").field(5, 3, c.code, width).type(5, 3, c.typed).finish();
  ASSERT_EQ(check_entries(0), 0);
  mark_blank_fields();
  justify_fields(0);
  EXPECT_EQ(form.data(5, 3, width), c.aligned) << "typed '" << c.typed << "'";
  for (int i = 0; i < width; ++i) EXPECT_EQ(form.type_at(5, 3 + i), c.code) << "types restored";
  EXPECT_EQ(form.data_at(eod_row, eod_col), END_OF_DATA);
}

// Numeric fields lose inner blanks, "1 2 " becoming "  12", while alpha fields keep them, "A B "
// becoming " A B". FLD_ALPNUM and FLD_ASCIIKY stay as typed. The tests are named by index because
// the typed texts hold characters that test names may not contain.
INSTANTIATE_TEST_SUITE_P(
    Table, Justify,
    ::testing::Values(AlignCase{FLD_ALPHA_L, "  AB", "AB  "}, AlignCase{FLD_ALPKY_L, " A B", "A B "},
                      AlignCase{FLD_ALPHA_R, "AB  ", "  AB"}, AlignCase{FLD_ALPKY_R, "A B ", " A B"},
                      AlignCase{FLD_ALPHA_R, "    ", "    "}, AlignCase{FLD_ALPNAME, "  O'B", "O'B  "},
                      AlignCase{FLD_ALPNAMEKY, " :x", ":x "}, AlignCase{FLD_NUM_L, " -5 ", "-5  "},
                      AlignCase{FLD_NUMKY_L, "  12", "12  "}, AlignCase{FLD_NUM_R, "1 2 ", "  12"},
                      AlignCase{FLD_NUMKY_R, "-12 ", " -12"}, AlignCase{FLD_NUM_R, "7   ", "   7"},
                      AlignCase{FLD_ALPNUM, " A 1", " A 1"}, AlignCase{FLD_ASCIIKY, " ~ !", " ~ !"}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(JustifyMoney, DollarsRightCentsAsTyped) {
  kvtest::FormCells form;
  form.nulls().field(2, 0, FLD_DOLLAR, 4).label(2, 4, ".").field(2, 5, FLD_CENT, 2);
  form.type(2, 0, "12  ").type(2, 5, "5 ").finish();
  ASSERT_EQ(check_entries(0), 0);
  mark_blank_fields();
  justify_fields(0);
  // Dollars "12  " become "  12" and cents stay "5 ". The blank between them is the data cell
  // under the point, which is a label and so lies in the type buffer.
  EXPECT_EQ(form.data(2, 0, 7), "  12 5 ");
}

TEST(JustifyForm, SeveralFieldsOnSeveralRows) {
  kvtest::FormCells form;
  form.nulls()
      .field(1, 0, FLD_ALPHA_R, 5)
      .field(1, 10, FLD_ALPHA_L, 5)
      .field(2, 0, FLD_NUM_R, 3)
      .field(7, 40, FLD_MONTH, 2)
      .label(7, 42, "/")
      .field(7, 43, FLD_DAY, 2)
      .label(7, 45, "/")
      .field(7, 46, FLD_YEAR, 2);
  form.type(1, 0, "ab").type(1, 10, "   cd").type(2, 0, "9").type(7, 40, " 3/ 4/96").finish();
  ASSERT_EQ(check_entries(0), 0);
  mark_blank_fields();
  justify_fields(0);
  EXPECT_EQ(form.data(1, 0, 5), "   ab");
  EXPECT_EQ(form.data(1, 10, 5), "cd   ");
  EXPECT_EQ(form.data(2, 0, 3), "  9");
  // Month and day move left within their own two cells, " 3" to "3 " and " 4" to "4 ", and the
  // slashes keep their places.
  EXPECT_EQ(form.data(7, 40, 8), "3 /4 /96");
}

TEST(MarkBlankFields, MarksEmptyFieldsOnly) {
  kvtest::FormCells form;
  form.nulls()
      .field(0, 5, FLD_ALPHA_L, 3)
      .field(1, 0, FLD_ALPKY_L, 3)
      .field(2, 0, FLD_DOLLAR, 3)
      .label(2, 3, ".")
      .field(2, 4, FLD_CENT, 2)
      .field(3, 0, FLD_MONTH, 2)
      .field(4, 0, FLD_ASCIIKY, 2)
      .field(5, 0, FLD_NUM_R, 2);
  form.type(5, 0, " 1").finish();
  mark_blank_fields();
  EXPECT_EQ(form.type_at(0, 5), MARK_ALPHA_L);
  EXPECT_EQ(form.type_at(0, 7), MARK_ALPHA_L);
  EXPECT_EQ(form.type_at(1, 2), MARK_ALPKY_L);
  EXPECT_EQ(form.type_at(2, 0), MARK_DOLLAR);
  EXPECT_EQ(form.type_at(2, 4), FLD_CENT) << "Cent cells wait for justify_fields";
  EXPECT_EQ(form.type_at(3, 0), FLD_MONTH) << "date codes have no mark";
  EXPECT_EQ(form.type_at(4, 1), MARK_ASCIIKY);
  EXPECT_EQ(form.type_at(5, 0), FLD_NUM_R) << "a field with data stays";
}

// Label cells are passed over many at a time: an empty field is marked
// wherever it starts and ends among them, label bytes that lie between the
// field codes (0x0F, and 0x15 as a type) are no fields, and a field after
// the End-of-data marker is left alone.
TEST(MarkBlankFields, FindsFieldsAnywhereAmongLabels) {
  struct Case {
    int start;  // cell of the field's first character
    int width;
  };
  // The starts lie before, on and after multiples of 16, and some fields cross one: cells 14 to
  // 16, or 31 and 32. The last case ends at cell 1892, close to the end of the form.
  for (const Case c : {Case{0, 1}, Case{14, 3}, Case{15, 1}, Case{16, 2}, Case{31, 2}, Case{47, 20}, Case{100, 1},
                       Case{23 * 79 + 70, 6}}) {
    kvtest::FormCells form;
    form.label(0, 0, std::string(79, 'L'));
    form.label(1, 0, "\x0F\x15\x0F\x15");
    form.field(c.start / 79, c.start % 79, FLD_ALPHA_L, c.width).finish();
    mark_blank_fields();
    for (int i = 0; i < c.width; ++i)
      EXPECT_EQ(form.type_at((c.start + i) / 79, (c.start + i) % 79), MARK_ALPHA_L) << c.start << "+" << i;
    // Only a field beyond cells 79 to 82 makes the scan pass these label bytes; with an earlier
    // field the marker comes before them.
    if (c.start > 79 + 4) {
      EXPECT_EQ(form.type_at(1, 0), 0x0F);
      EXPECT_EQ(form.type_at(1, 1), 0x15);
    }
  }
  // A field beyond the marker is not the form's.
  kvtest::FormCells form;
  form.nulls().field(0, 40, FLD_ALPHA_L, 3).field(3, 0, FLD_NUM_R, 2).finish();
  // This second marker lies in data cell 20, ahead of both fields, while eod_row and eod_col still
  // say (3, 2). The scan has to stop at the byte itself.
  form.type(0, 20, std::string(1, static_cast<char>(END_OF_DATA)));
  mark_blank_fields();
  EXPECT_EQ(form.type_at(0, 40), FLD_ALPHA_L);
  EXPECT_EQ(form.type_at(3, 0), FLD_NUM_R);
}

// Entries that were never checked must not keep the passes going for ever.
TEST(JustifyForm, UncheckedDataEnds) {
  kvtest::FormCells form;
  form.nulls().field(0, 0, FLD_ALPHA_L, 3).field(0, 5, FLD_NUM_L, 3);
  // check_entries is left out on purpose: a digit stands in an alpha field and a letter in a
  // numeric one. The test passes only if justify_fields returns.
  form.type(0, 0, "1AB").type(0, 5, "x1 ").finish();
  mark_blank_fields();
  justify_fields(0);
  EXPECT_EQ(form.type_at(0, 0), FLD_ALPHA_L);
  EXPECT_EQ(form.data(0, 0, 3), "1AB");
}

}  // namespace
