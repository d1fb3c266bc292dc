// The clock line (row 24) and the date line (row 25).
#include <array>
#include <cstring>
#include <ctime>
#include <optional>

#include "grid.h"
#include "screen_state.h"
#include "korvane/dates.h"
#include "kv/task_mode.h"

namespace {

constexpr std::array<const char *, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

constexpr std::optional<std::tm> &clock_override = kv::screen::g_screen.clock_override;

// The clock is shown while the lines below the form are ours: during a step
// and in the states of the program that keep rows 24 and 25 free.
bool clock_lines_free() {
  using kv::TaskMode;
  // The statement codes of step programs run from 1 (FORM) to 38 (a comment).
  constexpr int kFirstStatement = 1, kLastStatement = 38;
  return (step_code >= kFirstStatement && step_code <= kLastStatement) || kv::mode() == TaskMode::kReady ||
         kv::mode() == kv::kStepProgramRuns || kv::mode() < kv::kHelpLinesFirst;
}

std::tm read_local_time() {
  if (clock_override) return *clock_override;
  // The clock is drawn after every insertion: the local time of a second
  // is worked out once.
  static std::time_t last = -1;
  static std::tm local{};
  const std::time_t now = std::time(nullptr);
  if (now != last) {
    localtime_r(&now, &local);
    last = now;
  }
  return local;
}

}  // namespace

namespace kv::screen {
void set_clock_override(const struct tm *local_time) {
  if (local_time) clock_override = *local_time;
  else clock_override.reset();
}
}  // namespace kv::screen

extern "C" void dspClock(HWND hwnd, int flg) {
  if (!clock_lines_free()) return;
  clock_tm = read_local_time();
  if (!flg) return;

  // The 12-hour clock: midnight shows 0 AM, noon 12 PM.
  int hour = clock_tm.tm_hour;
  const char *half = " AM";
  if (hour >= 12) {
    half = " PM";
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  // The weekday of the date shown, worked out from it: the one the calendar
  // stores is missing where no calendar was drawn (the generator) and stale
  // after midnight.
  const int weekday = (first_weekday(clock_tm.tm_mon + 1, clock_tm.tm_year + 1900) + clock_tm.tm_mday - 1) % 7;
  const int month = clock_tm.tm_mon + 1, year = (clock_tm.tm_year + 1900) % 100;
  init_pair(CLR_BLACK, CLR_GREEN);
  // "%2d:%2d:%2d%s" and "%s%2d/%2d/%2d", put together by hand where every
  // number has two digits at most: the clock is drawn after every insertion.
  const auto two = [](int v) { return v >= 0 && v <= 99; };
  if (!two(hour) || !two(clock_tm.tm_min) || !two(clock_tm.tm_sec) || !two(month) || !two(clock_tm.tm_mday) ||
      !two(year)) {
    mvprintw(hwnd, ROW_CLOCK, 0, const_cast<char *>("%2d:%2d:%2d%s"), hour, clock_tm.tm_min, clock_tm.tm_sec, half);
    mvprintw(hwnd, ROW_DATE, 0, const_cast<char *>("%s%2d/%2d/%2d"), kWeekdays[weekday], month, clock_tm.tm_mday, year);
    return;
  }
  const auto put2 = [](char *at, int v) {
    at[0] = v >= 10 ? static_cast<char>('0' + v / 10) : ' ';
    at[1] = static_cast<char>('0' + v % 10);
  };
  char time_text[] = "hh:mm:ss AM";
  put2(time_text, hour);
  put2(time_text + 3, clock_tm.tm_min);
  put2(time_text + 6, clock_tm.tm_sec);
  std::memcpy(time_text + 8, half, 3);
  char date_text[] = "Wwwmm/dd/yy";
  std::memcpy(date_text, kWeekdays[weekday], 3);
  put2(date_text + 3, month);
  put2(date_text + 6, clock_tm.tm_mday);
  put2(date_text + 9, year);
  mvaddstr(hwnd, ROW_CLOCK, 0, time_text);
  mvaddstr(hwnd, ROW_DATE, 0, date_text);
}
