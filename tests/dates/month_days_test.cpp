// Month lengths, leap years and weekdays.
#include <gtest/gtest.h>

#include "korvane/dates.h"

namespace {

struct MonthCase {
  int month, year, length;
};

TEST(MonthDays, LengthsAndLeapYears) {
  // 1900 divides by 100 but not by 400, so its February has 28 days; 2000 has 29. Months outside 1
  // to 12 give 31.
  const MonthCase cases[] = {
      {1, 1995, 31}, {2, 1995, 28}, {2, 1996, 29},  {2, 1900, 28},  {2, 2000, 29},  {3, 1996, 31}, {4, 1996, 30},
      {6, 1996, 30}, {9, 1996, 30}, {11, 1996, 30}, {12, 1996, 31}, {13, 1996, 31}, {0, 1996, 31}, {-1, 1996, 31},
  };
  for (const auto &c : cases) {
    // The result is left in month_len, so it is read before the next call.
    month_days(c.month, c.year);
    EXPECT_EQ(month_len, c.length) << c.month << "/" << c.year;
  }
}

TEST(FirstWeekday, KnownDates) {
  struct Case {
    int month, year, weekday;
  };
  // Monday is 1 and Saturday 6. February 1900 to January 1901 is 334 days without a leap day: (4 +
  // 334) % 7 = 2.
  const Case cases[] = {
      {3, 1996, 5},   // 1 March 1996 was a Friday
      {1, 1996, 1},   // Monday
      {2, 1996, 4},   // Thursday
      {1, 2000, 6},   // Saturday
      {2, 1900, 4},   // Thursday
      {12, 2026, 2},  // Tuesday
      {1, 1901, 2},   // Tuesday
  };
  for (const auto &c : cases) EXPECT_EQ(first_weekday(c.month, c.year), c.weekday) << c.month << "/" << c.year;
}

}  // namespace
