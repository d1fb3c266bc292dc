// The clock and date lines, the calendar and the line-clearing functions.
#include <gtest/gtest.h>

#include <os2.h>

#include <cstring>
#include <ctime>
#include <string>

#include "probe.h"
#include "states_print.h"

namespace {

using probe::rgb;

// The year is given in full and the month from 1, where std::tm counts from 1900 and from 0: 1996,
// 3 becomes 96, 2. tm_wday is not worked out and stays 0, which means Sunday whatever the date.
std::tm local_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(Clock, TwelveHourClockAndDateLine) {
  struct Case {
    int hour, minute, second;
    const char *time_line;
  };
  // Midnight keeps hour 0 with AM and noon stays 12 with PM; from 13 on, 12 is taken off. Each
  // number fills two columns with a blank in front, so the line is 11 columns wide for every case.
  const Case cases[] = {
      {0, 5, 9, " 0: 5: 9 AM"},   {11, 59, 0, "11:59: 0 AM"},  {12, 0, 0, "12: 0: 0 PM"},
      {13, 7, 30, " 1: 7:30 PM"}, {23, 59, 59, "11:59:59 PM"},
  };
  probe::Screen s;
  for (const auto &c : cases) {
    const std::tm t = local_time(1996, 3, 1, c.hour, c.minute, c.second);
    s.run([&](HWND hwnd) {
      kv::screen::set_clock_override(&t);
      today_weekday = 5;
      dspClock(hwnd, 1);
    });
    EXPECT_EQ(s.text(24, 0, 11), c.time_line);
  }
  // Every case has the same date, so one check after the loop is enough.
  EXPECT_EQ(s.text(25, 0, 11), "Fri 3/ 1/96");
  EXPECT_EQ(s.cell(24, 0).fg, rgb(CLR_BLACK));
  EXPECT_EQ(s.cell(24, 0).bg, rgb(CLR_GREEN));
  EXPECT_EQ(s.cell(25, 10).bg, rgb(CLR_GREEN));
}

// The weekday is that of the date beside it, also in a program that never
// draws a calendar (the generator) and on a day after the one the calendar
// was drawn on.
TEST(Clock, TheDateLineShowsTheWeekdayOfItsDate) {
  probe::Screen s;
  const struct {
    int year, month, day;
    // A two-digit month takes the blank after the weekday, as in "Fri12/25/26".
    const char *line;
  } cases[] = {{1996, 3, 1, "Fri 3/ 1/96"}, {2026, 12, 25, "Fri12/25/26"}, {2027, 1, 3, "Sun 1/ 3/27"}};
  for (const auto &c : cases) {
    const std::tm t = local_time(c.year, c.month, c.day, 9, 0, 0);
    s.run([&](HWND hwnd) {
      kv::screen::set_clock_override(&t);
      // 2 would show as Tuesday, and the tm_wday of 0 from local_time as Sunday. The "Fri" of the
      // first two cases can therefore come only from the date itself.
      today_weekday = 2;  // a calendar drawn on some other day
      dspClock(hwnd, 1);
    });
    EXPECT_EQ(s.text(25, 0, 11), c.line);
  }
}

TEST(Clock, ReadsWithoutShowingAndKeepsOffRowsOfTheRepairMode) {
  probe::Screen s;
  const std::tm t = local_time(1996, 3, 1, 10, 0, 0);
  s.run([&](HWND hwnd) {
    kv::screen::set_clock_override(&t);
    dspClock(hwnd, 0);
  });
  // With 0 as its second argument dspClock still stores the time in clock_tm; only the drawing is
  // left out.
  EXPECT_EQ(clock_tm.tm_hour, 10);
  EXPECT_NE(s.text(24, 0, 11), "10: 0: 0 AM");

  const std::tm later = local_time(1996, 3, 1, 11, 0, 0);
  s.run([&](HWND hwnd) {
    kv::screen::set_clock_override(&later);
    korvane::set_mode(korvane::TaskMode::kRepairLastKey);  // repair mode: its help lines own rows 25 and 26
    dspClock(hwnd, 1);
  });
  // In the repair mode the call returns without even reading the time: clock_tm keeps 10 although
  // the clock now says 11.
  EXPECT_EQ(clock_tm.tm_hour, 10);
  EXPECT_NE(s.text(24, 0, 11), "11: 0: 0 AM");

  s.run([&](HWND hwnd) {
    // The repair mode set in the run before is still on, so step_code alone makes the clock
    // appear.
    step_code = 5;  // a step in progress shows the clock whatever the state
    dspClock(hwnd, 1);
  });
  EXPECT_EQ(s.text(24, 0, 11), "11: 0: 0 AM");
}

// Where the calendar's title lands, for each placement asked for.
TEST(Calendar, PlacementIsClamped) {
  struct Case {
    int row, col, title_row, title_col;
  };
  // A title row of 13 is kept, but 15 moves to row 2 at the top instead of stopping at 13. Column
  // 5 becomes 14, because the day grid begins 11 columns left of the title.
  const Case cases[] = {{3, 60, 3, 60}, {15, 60, 2, 60}, {1, 60, 2, 60}, {13, 60, 13, 60}, {5, 5, 5, 14}};
  for (const auto &c : cases) {
    // The second and third cases expect the title at the same place, so each case gets its own
    // Screen and cannot pass on a title left by the one before.
    probe::Screen s;
    int result = 0;
    s.run([&](HWND hwnd) { result = calendar(hwnd, 3, 1, 1996, c.row, c.col); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(s.text(c.title_row, c.title_col, 8), "MAR 1996") << c.row << "," << c.col;
  }
}

TEST(Calendar, MonthGridWithTheMarkedDay) {
  probe::Screen s;
  s.run([](HWND hwnd) { calendar(hwnd, 3, 10, 1996, 3, 60); });
  // Seven days of three columns with six gaps make 27 columns, from 60 - 11 = 49 to 75.
  EXPECT_EQ(s.text(3, 49, 27), std::string(11, ' ') + "MAR 1996" + std::string(8, ' '));
  EXPECT_EQ(s.text(4, 49, 27), "SUN MON TUE WED THU FRI SAT");
  // 1 March 1996 was a Friday: column 60 - 9 + 4 * 5.
  EXPECT_EQ(s.text(5, 49, 27), "                      1   2");
  EXPECT_EQ(s.text(6, 49, 27), "  3   4   5   6   7   8   9");
  EXPECT_EQ(s.text(7, 49, 27), " 10  11  12  13  14  15  16");
  EXPECT_EQ(s.text(10, 49, 27), " 31                        ");
  // The mark covers just the two digits, columns 50 and 51; the blank before them keeps the
  // calendar's cyan.
  EXPECT_EQ(s.cell(7, 50).bg, rgb(CLR_PINK));  // the 10th, marked
  EXPECT_EQ(s.cell(7, 51).fg, rgb(CLR_WHITE));
  EXPECT_EQ(s.cell(7, 49).bg, rgb(CLR_CYAN));
  EXPECT_EQ(s.cell(7, 54).bg, rgb(CLR_CYAN));
  EXPECT_EQ(s.cell(4, 76).bg, rgb(CLR_BLACK));   // shadow right of the box
  EXPECT_EQ(s.cell(11, 60).bg, rgb(CLR_BLACK));  // shadow under it
  EXPECT_EQ(today_weekday, 0);                   // the 10th was a Sunday
  EXPECT_EQ(back_colour, CLR_WHITE);
  EXPECT_EQ(fore_colour, CLR_BLACK);
}

TEST(Calendar, NextMonthFollowsWhenFewDaysAreLeft) {
  struct Case {
    int month, day, year;
    const char *second_title;  // nullptr: none
  };
  // The limit lies at ten days left: 20 January leaves 11 and shows no second month, 21 January
  // leaves 10 and does. December is followed by January of the next year.
  const Case cases[] = {
      {1, 25, 1996, "FEB 1996"},  {1, 20, 1996, nullptr},    {1, 21, 1996, "FEB 1996"},
      {12, 25, 1996, "JAN 1997"}, {2, 19, 1996, "MAR 1996"}, {4, 20, 1996, "MAY 1996"},
  };
  for (const auto &c : cases) {
    probe::Screen s;
    s.run([&](HWND hwnd) { calendar(hwnd, c.month, c.day, c.year, 3, 60); });
    if (c.second_title) EXPECT_EQ(s.text(12, 60, 8), c.second_title) << c.month << "/" << c.day;
    else EXPECT_NE(s.cell(12, 60).bg, rgb(CLR_CYAN)) << c.month << "/" << c.day;
  }
}

TEST(Calendar, RefusesBadMonthsAndDays) {
  probe::Screen s;
  int results[5] = {};
  const char *title = nullptr;
  s.run([&](HWND hwnd) {
    results[0] = calendar(hwnd, 13, 1, 1996, 3, 60);
    results[1] = calendar(hwnd, 1, 32, 1996, 3, 60);
    results[2] = calendar(hwnd, 2, 30, 1996, 3, 60);
    // 1900 divides by 100 but not by 400, so it has no 29 February; 1996 has one.
    results[3] = calendar(hwnd, 2, 29, 1900, 3, 60);
    results[4] = calendar(hwnd, 2, 29, 1996, 3, 60);
    // The title is compared after the run has ended, so calendar_title must return text that
    // outlives its call.
    title = calendar_title(hwnd, 0, 1996, 20, 0);
  });
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);
  EXPECT_EQ(results[2], 0);
  EXPECT_EQ(results[3], 0);
  // The array starts as zeros, so this 1 also shows that the calls were really made.
  EXPECT_EQ(results[4], 1);
  EXPECT_STREQ(title, "??? ");
  EXPECT_EQ(s.text(20, 0, 8), "??? 1996");
}

TEST(StatusLines, HeadLineClearsUpToTheFirstNullCell) {
  probe::Screen s;
  s.run([](HWND hwnd) {
    std::memset(wbuf, ' ', max_col);  // row 0: blank labels ...
    buf(0, 40) = 0;                   // ... and one NULL cell
    init_pair(CLR_WHITE, CLR_RED);
    mvaddstr(hwnd, 0, 0, std::string(80, '#').c_str());
    clrhdln(hwnd);
  });
  // Clearing covers columns 41 to 79, right of the NULL cell; column 40 itself keeps its '#'.
  EXPECT_EQ(s.text(0, 41, 39), std::string(39, ' '));
  EXPECT_EQ(s.cell(0, 79).bg, rgb(CLR_DARKCYAN));
  EXPECT_EQ(s.cell(0, 41).bg, rgb(CLR_DARKCYAN));
  EXPECT_EQ(s.text(0, 0, 41), std::string(41, '#'));
}

TEST(StatusLines, MessageLineClearsAllEightyColumns) {
  probe::Screen s;
  s.run([](HWND hwnd) {
    init_pair(CLR_BLUE, CLR_BLACK);
    mvaddstr(hwnd, 26, 0, std::string(80, 'k').c_str());
    clrmes(hwnd);
  });
  EXPECT_EQ(s.text(26, 0, 80), std::string(80, ' '));
  EXPECT_EQ(s.cell(26, 79).bg, rgb(CLR_BLACK));
  // The text was drawn in blue, so white here shows that clrmes sets its own colours.
  EXPECT_EQ(s.cell(26, 0).fg, rgb(CLR_WHITE));
}

}  // namespace
