// Due dates written into a date field: one month or a number of days later.
#include <gtest/gtest.h>

#include <os2.h>

#include <cstring>
#include <string>

#include "korvane/dates.h"
#include "probe.h"

namespace {

TEST(DueDate, OneMonthOrSomeDaysLater) {
  struct Case {
    const char *date;
    int days;
    const char *due;
  };
  const Case cases[] = {
      {"01/15/95", 0, " 2/12/95"},  {"01/15/96", 0, " 2/13/96"},  {"01/31/96", 0, " 2/29/96"},
      {"12/15/96", 0, " 1/15/97"},  {"01/01/95", 58, " 2/28/95"}, {"12/15/95", 60, " 2/13/96"},
      {"11/01/95", 60, "12/31/95"}, {"01/10/95", 5, " 1/15/95"},  {"03/05/05", 1, " 3/ 6/05"},
      {"12-15-95", 60, " 2-13-96"},  // the separators stay
      {"01/01/95", 0, " 1/29/95"},   // a month of February's length, not day -2
      {"02/01/95", 0, " 3/ 4/95"},   // as many days as March has
  };
  probe::Screen s;
  for (const auto &c : cases) {
    int read = 0, written = -5;
    s.run([&](HWND hwnd) {
      std::memcpy(&dbuf(6, 30), c.date, 8);
      read = gregor_date(6, 30);
      written = gregor_due(hwnd, c.days, 6, 30);
    });
    ASSERT_GT(read, 0) << c.date;
    EXPECT_EQ(written, 0) << c.date;
    EXPECT_EQ(std::string(&dbuf(6, 30), 8), c.due) << c.date << " + " << c.days;
    EXPECT_EQ(s.text(6, 30, 2), std::string(c.due, 2)) << c.date;
    EXPECT_EQ(s.text(6, 33, 2), std::string(c.due + 3, 2)) << c.date;
    EXPECT_EQ(s.text(6, 36, 2), std::string(c.due + 6, 2)) << c.date;
  }
  EXPECT_EQ(s.cell(6, 30).bg, probe::rgb(CLR_WHITE));
  EXPECT_EQ(s.cell(6, 30).fg, probe::rgb(CLR_BLACK));
}

TEST(DueDate, NeedsADateReadFirstAndAFieldInsideTheGrid) {
  probe::Screen s;
  int results[3] = {};
  s.run([&](HWND hwnd) {
    std::memcpy(&dbuf(6, 30), "        ", 8);
    results[0] = gregor_due(hwnd, 0, 6, 30);  // nothing read yet
    std::memcpy(&dbuf(6, 30), "01/15/95", 8);
    gregor_date(6, 30);
    results[1] = gregor_due(hwnd, -3, 6, 30);
    results[2] = gregor_due(hwnd, 0, 23, 75);  // would run past the buffer
  });
  EXPECT_EQ(results[0], -1);
  EXPECT_EQ(results[1], -1);
  EXPECT_EQ(results[2], -1);
  EXPECT_EQ(std::string(&dbuf(6, 30), 8), "01/15/95");
}

}  // namespace
