// The month calendar of the welcome screen: a box of 27 columns with the
// month and year on top, the weekday names and six weeks of day numbers,
// followed by the next month when few days of this one are left.
#include <array>
#include <cstdlib>

#include "grid.h"
#include "korvane/dates.h"

namespace {

constexpr std::array<const char *, 13> kMonthNames{"??? ", "JAN ", "FEB ", "MAR ", "APR ", "MAY ", "JUN ",
                                                   "JUL ", "AUG ", "SEP ", "OCT ", "NOV ", "DEC "};
constexpr int kBoxWidth = 27;
constexpr int kWeeks = 6;
// Fewer days than this left after the marked day bring in the next month.
constexpr int kDaysBeforeNextMonth = 11;

using DayGrid = std::array<std::array<int, 7>, kWeeks>;

DayGrid fill_grid(int first_weekday_of_month, int length) {
  DayGrid grid{};
  int slot = first_weekday_of_month;
  for (int day = 1; day <= length; ++day, ++slot) grid[slot / 7][slot % 7] = day;
  return grid;
}

void draw_box_row(HWND hwnd, int row, int left) {
  init_pair(CLR_BLACK, CLR_CYAN);
  fill_area(hwnd, row, row, left, left + kBoxWidth - 1);
}

void draw_day(HWND hwnd, int row, int last_col, int day) {
  char digits[3] = {};
  if (day >= 10) {
    digits[0] = static_cast<char>('0' + day / 10);
    digits[1] = static_cast<char>('0' + day % 10);
    mvaddstr(hwnd, row, last_col - 1, digits);
  } else {
    mvaddch(hwnd, row, last_col, static_cast<char>('0' + day));
  }
}

}  // namespace

extern "C" {

const char *calendar_title(HWND hwnd, int month, int year, int row, int col) {
  const char *name = kMonthNames[month >= 1 && month <= 12 ? month : 0];
  const int y = std::abs(year);
  char text[9] = {name[0],
                  name[1],
                  name[2],
                  name[3],
                  static_cast<char>('0' + y / 1000 % 10),
                  static_cast<char>('0' + y / 100 % 10),
                  static_cast<char>('0' + y / 10 % 10),
                  static_cast<char>('0' + y % 10),
                  '\0'};
  init_pair(CLR_BLACK, CLR_CYAN);
  mvaddstr(hwnd, row, col, text);
  return name;
}

int calendar(HWND hwnd, int month, int day, int year, int row, int col) {
  if (row <= 2 || row + 9 >= 23) row = 2;
  if (col <= 14) col = 14;
  if (month < 1 || month > 12) return 0;
  month_days(month, year);
  const int length = month_len;
  if (day > length) return 0;

  const DayGrid grid = fill_grid(first_weekday(month, year), length);
  const int left = col - 11;

  draw_box_row(hwnd, row, left);
  calendar_title(hwnd, month, year, row, col);
  // The shadow: the column right of the box and the row under it.
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, row + 1, row + kWeeks + 2, left + kBoxWidth, left + kBoxWidth);
  fill_area(hwnd, row + kWeeks + 2, row + kWeeks + 2, left + 1, left + kBoxWidth);

  init_pair(CLR_BLACK, CLR_CYAN);
  mvaddstr(hwnd, row + 1, left, "SUN MON TUE WED THU FRI SAT");
  for (int week = 0; week < kWeeks; ++week) {
    const int r = row + 2 + week;
    draw_box_row(hwnd, r, left);
    for (int k = 0; k < 7; ++k) {
      const int d = grid[week][k];
      if (d == 0) continue;
      if (d == day) {
        init_pair(CLR_WHITE, CLR_PINK);
        today_weekday = k;
      } else {
        init_pair(CLR_BLACK, CLR_CYAN);
      }
      draw_day(hwnd, r, col - 9 + 4 * k, d);
    }
  }

  if (day >= 1 && length - day < kDaysBeforeNextMonth) {
    const int next_month = month == 12 ? 1 : month + 1;
    const int next_year = month == 12 ? year + 1 : year;
    calendar(hwnd, next_month, 0, next_year, row + kWeeks + 3, col);
  }
  init_pair(CLR_BLACK, CLR_WHITE);
  return 1;
}

}  // extern "C"
