/* Date arithmetic on the date fields of a form: Month, Month, separator,
 * Day, Day, separator, Year, Year in the data bytes (wdbuf), with a
 * two-digit year of the 1900s.
 * Compiles as C99 and as C++. */
#pragma once

#include <os2def.h>

#include "korvane/status.h" /* errcde */

#ifdef __cplusplus
extern "C" {
#endif

/* The date read last by gregor_date and the month length left by the last
 * month_days call; gregor_due works from them. */
extern int date_month; /* 1..12 */
extern int date_day;   /* 1..31 */
extern int date_year;  /* four digits, 1900 + YY */
extern int month_len;  /* 28..31 */

/* 1 when the year is a leap year of the Gregorian calendar, else 0. */
int leap_year(int year);

/* Sets month_len to the length of the month: 31 for months below 1 or above
 * 12, 30 for April, June, September and November, 28 or 29 for February. */
void month_days(int month, int year);

/* Reads and checks the date whose first Month cell is (n_row, n_col).
 * Returns the day with errcde 0, or -1 (bad month), -2 (bad day) or -3 (bad
 * year), also left in errcde, with cur_row/cur_col on the offending cell. */
int gregor_date(int n_row, int n_col);

/* Writes the due date, one month (i = 0) or i days (i > 0) after the date
 * read last by gregor_date, into the date field at (n_row, n_col) and draws
 * it. Returns 0, or -1 when there is no valid date to start from or i is
 * negative (nothing is written then). */
int gregor_due(HWND hwnd, int i, int n_row, int n_col);

/* The weekday (0 Sunday .. 6 Saturday) of day 1 of the month. */
int first_weekday(int month, int year);

#ifdef __cplusplus
}
#endif
