// Reading and checking the MM/DD/YY date of a date field.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "korvane/dates.h"
#include "korvane/screen.h"

namespace {

// The data buffer with one date field at (row, col).
class DateField : public ::testing::Test {
 protected:
  void SetUp() override {
    data_.fill(' ');
    wdbuf = data_.data();
  }
  void TearDown() override { wdbuf = nullptr; }
  void put(int row, int col, const std::string &text) { std::memcpy(&dbuf(row, col), text.data(), text.size()); }
  std::string at(int row, int col) { return std::string(&dbuf(row, col), 8); }
  std::array<char, KV_CELLS> data_{};
};

TEST_F(DateField, ReadsAndChecksEachPart) {
  struct Case {
    const char *text;
    int result, col_after;  // col_after: cur_col on failure
  };
  const Case cases[] = {
      {"03/01/96", 1, -1},  {" 2/29/96", 29, -1}, {"02/29/00", -2, 13},  // 1900 is no leap year
      {"12/31/99", 31, -1}, {"13/01/96", -1, 10}, {"00/01/96", -1, 10}, {"  /01/96", -1, 10},
      {"04/31/96", -2, 13}, {"01/32/96", -2, 13}, {"01/00/96", -2, 13}, {"01/15/ 6", -3, 16},
      {"01/15/9 ", -3, 16}, {"1 /15/96", 15, -1},  // a blank second cell ends the number
  };
  for (const auto &c : cases) {
    put(4, 10, c.text);
    cur_row = cur_col = -1;
    EXPECT_EQ(gregor_date(4, 10), c.result) << c.text;
    EXPECT_EQ(errcde, c.result > 0 ? 0 : c.result) << c.text;
    if (c.result < 0) {
      EXPECT_EQ(cur_row, 4) << c.text;
      EXPECT_EQ(cur_col, c.col_after) << c.text;
    }
  }
}

TEST_F(DateField, KeepsTheDateForDueDates) {
  put(2, 0, "02/29/96");
  ASSERT_EQ(gregor_date(2, 0), 29);
  EXPECT_EQ(date_month, 2);
  EXPECT_EQ(date_day, 29);
  EXPECT_EQ(date_year, 1996);
  EXPECT_EQ(month_len, 29);
}

TEST_F(DateField, RefusesAFieldOutsideTheGrid) {
  EXPECT_EQ(gregor_date(23, 72), -1);  // the last cells would run past the buffer
  EXPECT_EQ(gregor_date(-1, 0), -1);
  EXPECT_EQ(gregor_date(24, 0), -1);
  wdbuf = nullptr;
  EXPECT_EQ(gregor_date(0, 0), -1);
  EXPECT_EQ(errcde, -1);
}

}  // namespace
