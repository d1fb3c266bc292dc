// PlainEntry against the full way of a value into a field: typed (trailing
// blanks dropped, blanks after it), check_entries, mark_blank_fields and
// align_fields. Every value it takes must come out cell for cell as the full
// way leaves it, and every value the checks refuse must be left to it.
#include <gtest/gtest.h>

#include <kv/plain_entry.h>

#include <random>
#include <string>
#include <vector>

#include "form_fixture.h"

namespace {

using kv::records::Field;

constexpr int kRow = 4, kCol = 10, kWidth = 6;

// The form of one field of `code` behind a label, and what the full way
// leaves in its cells for `value`; nullopt when typing or the checks refuse
// it.
std::optional<std::string> full_way(kvtest::FormCells &form, std::string value) {
  while (!value.empty() && value.back() == ' ') value.pop_back();
  if (value.size() > static_cast<std::size_t>(kWidth)) return std::nullopt;
  form.type(kRow, kCol, std::string(kWidth, ' ')).type(kRow, kCol, value);
  if (check_entries(0) != 0) return std::nullopt;
  mark_blank_fields();
  align_fields();
  return form.data(kRow, kCol, kWidth);
}

class PlainEntryOf : public ::testing::TestWithParam<unsigned char> {};

TEST_P(PlainEntryOf, TakesOnlyWhatTheFullWayLeavesAlike) {
  const unsigned char code = GetParam();
  kvtest::FormCells form;
  form.nulls().label(kRow, 0, "Value:").field(kRow, kCol, code, kWidth).finish();
  const std::vector<Field> fields{Field{"Value", kvtest::FormCells::at(kRow, kCol), kWidth, code, false}};
  const kv::forms::PlainEntry plain(fields);
  ASSERT_TRUE(plain.usable());

  const std::string alphabet = "  aZ9 0-+.,':#/~\x15\x81";
  std::mt19937 random(code);
  int taken = 0;
  for (int n = 0; n < 4000; ++n) {
    std::string value(random() % (kWidth + 2), ' ');
    for (char &c : value) c = alphabet[random() % alphabet.size()];
    // Plain values of the field's kind too, so that most are taken.
    if (n % 2 == 0) {
      const bool digits = code == FLD_NUM_L || code == FLD_NUMKY_L || code == FLD_NUM_R || code == FLD_NUMKY_R;
      for (char &c : value)
        c = digits ? static_cast<char>('0' + random() % 10) : static_cast<char>('a' + random() % 26);
    }
    const std::string before = form.data(kRow, kCol, kWidth);
    const bool took = plain.enter(std::vector<std::string>{value});
    const std::string entered = form.data(kRow, kCol, kWidth);
    form.type(kRow, kCol, before);
    const std::optional<std::string> expected = full_way(form, value);
    if (!took) continue;
    ++taken;
    ASSERT_TRUE(expected.has_value()) << "took \"" << value << "\", which the checks refuse";
    EXPECT_EQ(entered, *expected) << "value \"" << value << "\"";
    EXPECT_EQ(form.data_at(eod_row, eod_col), END_OF_DATA);
  }
  EXPECT_GT(taken, 1000);
}

INSTANTIATE_TEST_SUITE_P(EveryPlainType, PlainEntryOf,
                         ::testing::Values(FLD_ALPHA_L, FLD_ALPKY_L, FLD_ALPHA_R, FLD_ALPKY_R, FLD_ALPNAME,
                                           FLD_ALPNAMEKY, FLD_NUM_L, FLD_NUMKY_L, FLD_NUM_R, FLD_NUMKY_R, FLD_ALPNUM,
                                           FLD_ALNMKY, FLD_ASCII, FLD_ASCIIKY),
                         [](const auto &info) { return "code" + std::to_string(info.param); });

// Forms whose checks or alignment see more than one field at a time, or
// fields of several runs, are left to the full way.
TEST(PlainEntry, LeavesOtherLayoutsToTheFullWay) {
  {
    kvtest::FormCells form;
    form.nulls().field(2, 0, FLD_DOLLAR, 4).label(2, 4, ".").field(2, 5, FLD_CENT, 2).finish();
    EXPECT_FALSE(kv::forms::PlainEntry(std::vector<Field>{Field{"M", 2 * max_col, 7, FLD_DOLLAR, false}}).usable());
  }
  {
    kvtest::FormCells form;  // two fields side by side
    form.nulls().field(2, 0, FLD_ALPHA_L, 3).field(2, 3, FLD_NUM_R, 3).finish();
    const std::vector<Field> fields{Field{"A", 2 * max_col, 3, FLD_ALPHA_L, false},
                                    Field{"B", 2 * max_col + 3, 3, FLD_NUM_R, false}};
    EXPECT_FALSE(kv::forms::PlainEntry(fields).usable());
  }
  {
    kvtest::FormCells form;  // a field cell no field of the list covers
    form.nulls().field(2, 0, FLD_ALPHA_L, 3).field(3, 0, FLD_ASCII, 3).finish();
    EXPECT_FALSE(kv::forms::PlainEntry(std::vector<Field>{Field{"A", 2 * max_col, 3, FLD_ALPHA_L, false}}).usable());
  }
}

}  // namespace
