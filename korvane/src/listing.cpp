// Index listing and printing. Filled in with the listing; until then each
// command leaves the screen as it is.
#include <cstdlib>

#include "handlers.h"
#include "korvane/index.h"

namespace korvane {

MRESULT show_index_listing(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT print_index_listing(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT print_records(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT print_screen(HWND /*hwnd*/) { return 0; }  // the caller homes the cursor
MRESULT pick_listing_entry(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT listing_next_page(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT listing_previous_line(HWND hwnd) { return restore_cursor(hwnd); }
MRESULT listing_next_line(HWND hwnd) { return restore_cursor(hwnd); }

// The welcome screen drops the node buffer; the next search allocates a
// fresh one.
void release_index_buffer() {
  std::free(B_tree);
  B_tree = nullptr;
}

}  // namespace korvane
