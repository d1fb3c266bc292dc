// The cell codes, their classes and marks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "korvane/cells.h"

namespace {

// Both predicates run over all 256 byte values, so a code accepted by mistake fails as surely as
// one missed.
TEST(CellCodes, FieldAndKeyClasses) {
  std::set<int> fields, keys;
  for (int b = 0; b < 256; ++b) {
    if (is_field_code(static_cast<unsigned char>(b))) fields.insert(b);
    if (is_key_code(static_cast<unsigned char>(b))) keys.insert(b);
  }
  std::set<int> want_fields;
  // Codes 11 to 31 less 15 and 21 leave 19 field codes; the key codes, 25 to 31, are among them.
  for (int b = 11; b <= 31; ++b)
    if (b != 15 && b != 21) want_fields.insert(b);
  EXPECT_EQ(fields, want_fields);
  EXPECT_EQ(keys, (std::set<int>{25, 26, 27, 28, 29, 30, 31}));
  EXPECT_FALSE(is_field_code(0x0F));
  EXPECT_FALSE(is_field_code(END_OF_DATA));
}

TEST(CellCodes, MarksAreOneToOneAndSkipDates) {
  std::set<int> marks;
  for (int b = 0; b < 256; ++b) {
    const auto code = static_cast<unsigned char>(b);
    const unsigned char mark = mark_of(code);
    if (!is_field_code(code) || code == FLD_MONTH || code == FLD_DAY || code == FLD_YEAR) {
      EXPECT_EQ(mark, MARK_NONE) << b;
      // Codes without a mark stay out of the set, or MARK_NONE would count as one more mark.
      continue;
    }
    EXPECT_TRUE(is_field_mark(mark)) << b;
    EXPECT_EQ(code_of_mark(mark), code) << b;
    marks.insert(mark);
  }
  // The 19 field codes less month, day and year make 16; two codes sharing a mark would leave the
  // set smaller.
  EXPECT_EQ(marks.size(), 16u);
  EXPECT_EQ(mark_of(FLD_DOLLAR), 107);
  EXPECT_EQ(mark_of(FLD_CENT), 108);
  EXPECT_EQ(mark_of(FLD_ASCIIKY), 112);
  EXPECT_EQ(code_of_mark('A'), 0);
}

TEST(CellCodes, KeyTypesBehaveLikeTheirTwins) {
  for (int b = 25; b <= 31; ++b) {
    const kv_field_type *key = field_type_of(static_cast<unsigned char>(b));
    // ASSERT ends the test on a null, because the lines below read through the pointer.
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->is_key);
    const kv_field_type *twin = field_type_of(key->twin);
    ASSERT_NE(twin, nullptr);
    EXPECT_FALSE(twin->is_key);
    EXPECT_EQ(twin->align, key->align) << key->name;
  }
}

TEST(CellCodes, Names) {
  EXPECT_EQ(std::string(field_type_name(0x0D)), "Alpha (L)");
  EXPECT_EQ(std::string(field_type_name(0x1E)), "AlNmKy");
  EXPECT_EQ(std::string(field_type_name(0x00)), "NULL");
  EXPECT_EQ(std::string(field_type_name(0x15)), "End-of-data");
  // An ordinary character has an empty name, not a null pointer, which std::string must not be
  // given.
  EXPECT_EQ(std::string(field_type_name('x')), "");
  EXPECT_EQ(field_type_of(0x16)->button_id, 123);
}

}  // namespace
