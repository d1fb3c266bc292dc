// The values of task_mode that the runtime itself sets or reads, by name.
// The global keeps its C name and int type (screen.h) because generated
// programs and the C headers see it; C++ code reads and writes it only
// through mode() and set_mode(). korvane names its other activities over
// the same global in its own korvane::TaskMode. C++ only.
#pragma once

#include "korvane/screen.h"

namespace kv {

enum class TaskMode : int {
  kNoFormFile = 0,  // as a program starts: no form file in use
  kReady = 9999,    // data entry: reading a form or creating its files sets
                    // it; a left click carries out AUTO
};

// The clock keeps rows 24 and 25 while they are free: in data entry, in
// the program's activities below kHelpLinesFirst, and while a step program
// runs (kStepProgramRuns). The activities in between write help lines there.
inline constexpr TaskMode kHelpLinesFirst{6};
inline constexpr TaskMode kStepProgramRuns{15};

inline TaskMode mode() { return static_cast<TaskMode>(task_mode); }
inline void set_mode(TaskMode m) { task_mode = static_cast<int>(m); }

}  // namespace kv
