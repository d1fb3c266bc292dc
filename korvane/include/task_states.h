// The values of task_mode, the activity of korvane, by name. The runtime
// names the ones it sets or reads itself (kv/task_mode.h); korvane's own
// activities (the form list, the designer, naming files, the index listing,
// the repair states, step programs) live here. The global keeps its C name
// and int type; korvane's C++ code reads and writes it only through mode()
// and set_mode().
#pragma once

#include <initializer_list>

#include "korvane/screen.h"
#include "kv/task_mode.h"

namespace korvane {

enum class TaskMode : int {
  kNoFormFile = static_cast<int>(kv::TaskMode::kNoFormFile),  // the welcome screen
  kFormList = 1,                                              // a form file is open and its form list shown
  kDesigning = 2,                                             // the design grid, after Form-Create
  kNamingSetFile = 3,                                         // the file dialog names a form's set file
  kNamingIndexFile = 4,                                       // ... or the form's next index file
  kIndexListing = 5,                                          // the index listing is shown
  kRepairLookUp = 6,                                          // repair: look the typed key up (F9, a search key)
  kRepairLastKey = 7,                                         // repair: show the index's last key (End)
  kRepairInsertDbf = 8,                                       // repair: write the missing record (Insert)
  kRepairPatchDbf = 9,                                        // repair: F3 patches the looked-up record, or after
                                                              // Insert writes the next related form's record
  kRepairPrepareInsertKey = 10,                           // repair: the first F4 shows the counts or looks the key up
  kRepairInsertKey = 11,                                  // repair: insert the typed key (F4 again)
  kRepairDeleteKey = 12,                                  // repair: delete the looked-up entry (F7)
  kRepairStrayShown = 13,                                 // repair: F7's look-up showed an entry past the
                                                          // last record; the next F7 deletes it
  kNamingStepFile = 14,                                   // the file dialog names the step file
  kStepRunning = static_cast<int>(kv::kStepProgramRuns),  // a step program runs
  kReady = static_cast<int>(kv::TaskMode::kReady),        // data entry: a left click carries out AUTO
};

// The first and the last state of the index repair mode.
inline constexpr TaskMode kRepairFirst = TaskMode::kRepairLookUp;
inline constexpr TaskMode kRepairLast = TaskMode::kRepairStrayShown;

// The runtime's clock leaves rows 24 and 25 to the repair mode's help lines
// and the step file's naming, from the first repair state on.
static_assert(static_cast<int>(kRepairFirst) == static_cast<int>(kv::kHelpLinesFirst));

inline TaskMode mode() { return static_cast<TaskMode>(task_mode); }
inline void set_mode(TaskMode m) { task_mode = static_cast<int>(m); }

// Whether task_mode lies in [first, last] (the repair states are ordered
// as the keys lead from one to the next).
inline bool mode_between(TaskMode first, TaskMode last) { return mode() >= first && mode() <= last; }
inline bool mode_is_any(std::initializer_list<TaskMode> modes) {
  for (TaskMode m : modes)
    if (mode() == m) return true;
  return false;
}
inline bool in_repair_mode() { return mode_between(kRepairFirst, kRepairLast); }

}  // namespace korvane
