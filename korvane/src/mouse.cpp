// Mouse buttons: the left button confirms the pending command, the right
// and middle buttons continue a waiting step program.
#include "handlers.h"
#include "korvane/screen.h"

namespace korvane {

MRESULT on_button1(HWND hwnd) {
  if (pending_is(PendingCommand::kTableLoad)) return table_load(hwnd);
  if (mode() == TaskMode::kReady) {
    switch (pending()) {
      case PendingCommand::kInsert: return insert_record(hwnd);
      case PendingCommand::kRelatedSearch: return related_form_search(hwnd);
      default: return search_record(hwnd);  // after F1, Esc and Delete
    }
  }
  if (mode() == TaskMode::kIndexListing && form_on_screen()) return show_index_listing(hwnd);
  if (mode() == TaskMode::kIndexListing && screen_mode_is(ScreenMode::kMenu)) return pick_listing_entry(hwnd);
  if (form_on_screen()) return restore_cursor(hwnd);
  return 0;
}

MRESULT on_button2or3(HWND hwnd) {
  if (step_waits_for_click()) return resume_step(hwnd);
  if (screen_mode_is(ScreenMode::kProtected)) return home_cursor(hwnd);
  return 0;
}

}  // namespace korvane
