// The progress line of a long command on a terminal: rows done, rate, and
// with a known total a bar and the time left. Shown on standard error only
// when it is a terminal and the command runs longer than about a second,
// or once it has run KVTOOL_PROGRESS_AFTER seconds where that is set.
#pragma once

#include <chrono>
#include <string>

namespace kvtool {

class Progress {
 public:
  // total: the units the command works through (bytes, records); 0 when
  // not known.
  explicit Progress(unsigned long long total);
  ~Progress() { finish(); }
  Progress(const Progress &) = delete;
  Progress &operator=(const Progress &) = delete;

  // rows done so far and units done of the total.
  void update(unsigned long rows, unsigned long long done) {
    if (enabled_ && (++calls_ & 63) == 0) redraw(rows, done);
  }
  // Clears the line.
  void finish();

 private:
  void redraw(unsigned long rows, unsigned long long done);

  using Clock = std::chrono::steady_clock;
  bool enabled_;
  bool shown_ = false;
  double after_;
  unsigned long long total_;
  unsigned long calls_ = 0;
  Clock::time_point start_ = Clock::now(), last_{};
};

}  // namespace kvtool
