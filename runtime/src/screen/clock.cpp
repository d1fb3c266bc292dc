// The clock line (row 24) and the date line (row 25).
#include <array>
#include <ctime>
#include <optional>

#include "grid.h"
#include "korvane/dates.h"
#include "korvane/task_mode.h"

namespace {

constexpr std::array<const char *, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::optional<std::tm> clock_override;

// The clock is shown while the lines below the form are ours: during a step
// and in the states of the program that keep rows 24 and 25 free.
bool clock_lines_free() {
  using kv::TaskMode;
  // The statement codes of step programs run from 1 (FORM) to 38 (a comment).
  constexpr int kFirstStatement = 1, kLastStatement = 38;
  return (step_code >= kFirstStatement && step_code <= kLastStatement) ||
         kv::mode_is_any({TaskMode::kReady, TaskMode::kStepRunning}) || kv::mode() < kv::kRepairFirst;
}

std::tm read_local_time() {
  if (clock_override) return *clock_override;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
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
  init_pair(CLR_BLACK, CLR_GREEN);
  mvprintw(hwnd, ROW_CLOCK, 0, const_cast<char *>("%2d:%2d:%2d%s"), hour, clock_tm.tm_min, clock_tm.tm_sec, half);
  mvprintw(hwnd, ROW_DATE, 0, const_cast<char *>("%s%2d/%2d/%2d"), kWeekdays[weekday], clock_tm.tm_mon + 1,
           clock_tm.tm_mday, (clock_tm.tm_year + 1900) % 100);
}
