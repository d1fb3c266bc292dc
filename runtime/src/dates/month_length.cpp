// Month lengths, leap years and the weekday of a month's first day.
#include "korvane/dates.h"
#include "process_state.h"

extern "C" {

int date_month = 0;
int date_day = 0;
int date_year = 0;
int month_len = 0;

int leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

void month_days(int month, int year) {
  switch (month) {
    case 2: month_len = leap_year(year) ? 29 : 28; break;
    case 4:
    case 6:
    case 9:
    case 11: month_len = 30; break;
    default: month_len = 31; break;  // also months outside 1..12
  }
}

int first_weekday(int month, int year) {
  // The month count starts at March, so that February's extra day falls at
  // the end of the counted year: January and February are months 11 and 12
  // of the year before.
  int m = month - 2;
  int y = year;
  if (m <= 0) {
    m += 12;
    y -= 1;
  }
  const int c = y / 100;
  const int r = y % 100;
  const int w = r + r / 4 + c / 4 + (26 * m - 2) / 10 + 1 - 2 * c;
  return ((w % 7) + 7) % 7;
}

}  // extern "C"

void kv::reset::dates() { date_month = date_day = date_year = month_len = 0; }
