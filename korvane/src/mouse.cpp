// Mouse buttons: the left button confirms the pending command, the right
// and middle buttons continue a waiting step program.
#include "handlers.h"
#include "korvane/screen.h"

namespace korvane {

MRESULT on_button1(HWND hwnd) {
  if (AUTO == IDM_TABLE_LOAD) return table_load(hwnd);
  if (task_mode == kReady) {
    switch (AUTO) {
      case VK_F4: return insert_record(hwnd);
      case VK_INSERT: return related_form_search(hwnd);
      default: return search_record(hwnd);  // after F1, Esc and Delete
    }
  }
  if (task_mode == kIndexListing && blink >= 0) return show_index_listing(hwnd);
  if (task_mode == kIndexListing && blink == -1) return pick_listing_entry(hwnd);
  if (blink >= 0) return restore_cursor(hwnd);
  return 0;
}

MRESULT on_button2or3(HWND hwnd) {
  if (step_waits_for_click()) return resume_step(hwnd);
  if (blink == 1) return home_cursor(hwnd);
  return 0;
}

}  // namespace korvane
