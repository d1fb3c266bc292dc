// Ctrl+C (SIGINT), SIGTERM and SIGHUP held back while a command changes
// files: the command asks between two records whether one came and stops
// there, so that no record is left half written.
#pragma once

#include <signal.h>

namespace kvtool {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals &) = delete;
  StopSignals &operator=(const StopSignals &) = delete;

  // True once a stop signal came (it stays held back until the destructor).
  bool requested();
  // Waits until fd can be read, letting the signals through meanwhile (a
  // terminal read is interrupted by Ctrl+C); false when one came.
  bool wait_readable(int fd);

 private:
  sigset_t stops_{}, before_{};
  struct sigaction old_[3]{};
};

}  // namespace kvtool
