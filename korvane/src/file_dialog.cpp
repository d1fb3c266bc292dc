// The Directory/Path dialog and the form list of an open form file.
#include "handlers.h"
#include "korvane/forms.h"
#include "korvane/screen.h"

namespace korvane {
namespace {

constexpr int kFormBytes = 1920;  // one form record in the form file
constexpr int kFirstListRow = 3;
constexpr int kLastListRow = 18;
constexpr int kListColumn = 16;

}  // namespace

// Filled in with the file dialog.
void run_directory_dialog(HWND /*hwnd*/) {}
void list_forms(HWND /*hwnd*/) {}

// The selection moves over rows 3 to 18; above the first row it starts
// again at the first form without moving the cursor.
MRESULT form_list_up(HWND hwnd) {
  auto &program = state();
  if (program.list_row - 1 < kFirstListRow) {
    program.form_index = 0;
    program.list_row = kFirstListRow;
    FPT = 0;
    return 0;
  }
  --program.form_index;
  --program.list_row;
  FPT -= kFormBytes;
  cur_row = program.list_row;
  cur_col = kListColumn;
  return restore_cursor(hwnd);
}

MRESULT form_list_down(HWND hwnd) {
  auto &program = state();
  if (program.list_row + 1 > kLastListRow) return 0;
  ++program.form_index;
  ++program.list_row;
  FPT += kFormBytes;
  cur_row = program.list_row;
  cur_col = kListColumn;
  return restore_cursor(hwnd);
}

}  // namespace korvane
