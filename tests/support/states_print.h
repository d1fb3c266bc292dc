// gtest prints the named states of the program by their numbers.
#pragma once

#include <kv/screen_mode.h>
#include <kv/task_mode.h>

#include <ostream>

#include "program_states.h"

namespace kv {
inline void PrintTo(TaskMode m, std::ostream *os) { *os << "TaskMode " << static_cast<int>(m); }
inline void PrintTo(ScreenMode m, std::ostream *os) { *os << "ScreenMode " << static_cast<int>(m); }
}  // namespace kv

namespace korvane {
inline void PrintTo(TaskMode m, std::ostream *os) { *os << "TaskMode " << static_cast<int>(m); }
inline void PrintTo(PendingCommand c, std::ostream *os) { *os << "PendingCommand " << static_cast<int>(c); }
inline void PrintTo(ReferencePrompt p, std::ostream *os) { *os << "ReferencePrompt " << static_cast<int>(p); }
}  // namespace korvane
