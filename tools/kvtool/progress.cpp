#include "progress.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kvtool {
namespace {

// KVTOOL_PROGRESS_AFTER=SECONDS shows the line once the command has run that
// long, whatever its expected length (0: at once). Negative when not set.
double progress_after_setting() {
  const char *text = std::getenv("KVTOOL_PROGRESS_AFTER");
  constexpr double kNotSet = -1;
  if (text == nullptr || *text == '\0') return kNotSet;
  char *end = nullptr;
  const double seconds = std::strtod(text, &end);
  return *end == '\0' && seconds >= 0 ? seconds : kNotSet;
}

std::string clock_text(double seconds) {
  // Rounds to the nearest second: 89.6 becomes 90 and prints as 1:30.
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

Progress::Progress(unsigned long long total)
    : enabled_(isatty(STDERR_FILENO) == 1), after_(progress_after_setting()), total_(total) {}

void Progress::redraw(unsigned long rows, unsigned long long done) {
  const auto now = Clock::now();
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  if (!shown_ && after_ >= 0) {
    if (elapsed < after_) return;
  } else if (!shown_) {
    // Short runs show nothing: wait half a second, then show the line only
    // when the whole will take more than a second.
    if (elapsed < 0.5) return;
    const double expected = total_ && done ? elapsed * static_cast<double>(total_) / static_cast<double>(done) : 1.5;
    if (expected <= 1.0 && elapsed < 1.0) return;
  } else if (now - last_ < std::chrono::milliseconds(100)) {
    return;
  }
  last_ = now;
  shown_ = true;
  const double rate = elapsed > 0 ? static_cast<double>(rows) / elapsed : 0;
  char line[160];
  if (total_ != 0) {
    constexpr int kWidth = 30;
    const double part = done >= total_ ? 1.0 : static_cast<double>(done) / static_cast<double>(total_);
    const int filled = static_cast<int>(part * kWidth);
    const double left = part > 0 ? elapsed * (1 - part) / part : 0;
    std::snprintf(line, sizeof line, "\r[%-*s] %3d%%  %lu rows  %.0f rows/s  %s left ", kWidth,
                  std::string(static_cast<std::size_t>(filled), '#').c_str(), static_cast<int>(part * 100), rows, rate,
                  clock_text(left).c_str());
  } else {
    std::snprintf(line, sizeof line, "\r%lu rows  %.0f rows/s  %s ", rows, rate, clock_text(elapsed).c_str());
  }
  std::fputs(line, stderr);
  std::fflush(stderr);
}

void Progress::finish() {
  if (!shown_) return;
  shown_ = false;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

}  // namespace kvtool
