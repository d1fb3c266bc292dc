// The entry state shared by statement entry, the listing and the run.
#include "korvane/screen.h"
#include "steps/step_codes.h"
#include "app_state.h"

namespace korvane::steps {

EntryState &entry_state() { return g_app.step_entry; }

void clear_entry_state() {
  step_code = kNoStatement;
  EntryState &s = entry_state();
  const bool modify = s.modify;
  s = EntryState{};
  s.modify = modify;
}

}  // namespace korvane::steps
