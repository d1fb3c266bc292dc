// File-New and the Form menu's Create, Field and Option: starting a form
// on the design grid and choosing the type of the cells to paint.
#include <array>
#include <cstdio>

#include "designer/designer_state.h"
#include "kv/dialogs/dialog_support.h"
#include "handlers.h"
#include "korvane/cells.h"
#include "korvane/forms.h"
#include "korvane/screen.h"
#include "kv/files.h"
#include "message_box.h"

namespace korvane {

using namespace kv::dialogs;
namespace {

constexpr int kLastRulerCol = 79;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void draw_ruler(HWND hwnd) {
  // The array has room for columns 0 to 79 plus one cell that stays zero and ends the string for
  // mvaddstr.
  std::array<char, kLastRulerCol + 2> ruler{};
  for (int c = 0; c <= kLastRulerCol; ++c) {
    char ch = '.';
    // Column 0 shows 0, columns ending in 4 a plus, and columns ending in 9 the next ten: 9 gives
    // 1, 19 gives 2, 79 gives 8.
    if (c == 0) ch = '0';
    else if (c % 10 == 4) ch = '+';
    else if (c % 10 == 9) ch = static_cast<char>('1' + c / 10);
    ruler[static_cast<std::size_t>(c)] = ch;
  }
  init_pair(CLR_WHITE, CLR_DARKCYAN);
  mvaddstr(hwnd, 0, 0, ruler.data());
  // Numbering starts at row 1 because row 0 already holds the ruler.
  for (int r = 1; r < max_row; ++r) {
    char number[4];
    std::snprintf(number, sizeof number, "%d", r);
    mvaddstr(hwnd, r, 0, number);
  }
}

}  // namespace

MRESULT form_file_not_opened(HWND hwnd) {
  Beep();
  message_box(hwnd, "Form file is not opened.", "Point-and-click File-Open menu bar.", MB_OK | MB_INFORMATION);
  return 0;
}

MRESULT file_new(HWND hwnd) {
  if (mode() == TaskMode::kNoFormFile) {
    Beep();
    message_box(hwnd, "Open Form file first.", "Point-and-click File-Open menu bar.", MB_OK | MB_INFORMATION);
    return 0;
  }
  if (mode() == TaskMode::kFormList) {
    kv::files::File probe;
    // The open only tests whether the form file exists; its failure leads to the offer to create
    // it.
    if (kv::files::open_existing(fmname, probe.out()) != NO_ERROR) {
      Beep();
      if (message_box(hwnd, "Form file does not exist. Create it ?", fmname, MB_YESNO | MB_QUERY) != MBID_YES) return 0;
      // The dialog creates a form file only while none is in use.
      set_mode(TaskMode::kNoFormFile);
      run_directory_dialog(hwnd);
      // When the dialog leaves the mode untouched, the form list mode it had before comes back.
      if (mode() == TaskMode::kNoFormFile) set_mode(TaskMode::kFormList);
    }
    Beep();
    if (message_box(hwnd, "Create a new form ?", "Form file is opened.", MB_YESNO | MB_QUERY) != MBID_YES) return 0;
  }
  // Unprotected mode has to be set here, because form_create and form_field do nothing while the
  // screen is protected.
  set_screen_mode(ScreenMode::kUnprotected);
  clear(hwnd);
  return 0;
}

MRESULT form_create(HWND hwnd) {
  if (mode() == TaskMode::kNoFormFile) return form_file_not_opened(hwnd);
  if (screen_mode_is(ScreenMode::kProtected)) return 0;
  set_mode(TaskMode::kDesigning);
  WinShowCursor(hwnd, FALSE);
  step_code = -1;
  draw_ruler(hwnd);
  if (wbuf != nullptr) {
    char *reference = &buf(REFERENCE_ROW, REFERENCE_COL);
    // The first cell decides for both: a number such as 07 is left alone here, anything not
    // starting with a digit is blanked.
    if (!is_digit(reference[0])) reference[0] = reference[1] = ' ';
  }
  Beep();
  // Designing starts at (1, 1), clear of the ruler in row 0 and the row number in column 0.
  cur_row = 1;
  cur_col = 1;
  init_pair(CLR_RED, CLR_DARKCYAN);
  mvaddstr(hwnd, REFERENCE_ROW, REFERENCE_COL - 1, ">__");
  init_pair(CLR_DARKBLUE, CLR_DARKCYAN);
  wmove(hwnd, cur_row, cur_col);
  WinShowCursor(hwnd, TRUE);
  return 0;
}

MRESULT form_field(HWND hwnd) {
  if (mode() == TaskMode::kNoFormFile) return form_file_not_opened(hwnd);
  if (screen_mode_is(ScreenMode::kProtected)) return 0;
  run_dialog(hwnd, FieldTypesDlgProc, IDD_FIELD_TYPES);
  // The radio buttons store the type as they are clicked, so it is read after the dialog; without
  // a new click it is still the earlier choice.
  const unsigned char type = designer_state().field_type;
  if (mode() == TaskMode::kDesigning && wbuf != nullptr) {
    // Taken before the cursor moves, so the type stored at the end goes to the cell the cursor was
    // on, not to the next cell or the reference number.
    const int here = cur_row * max_col + cur_col;
    if (type == CELL_NULL) {
      if (here >= 0 && here < KV_CELLS) {
        wbuf[here] = CELL_NULL;
        init_pair(CLR_DARKBLUE, CLR_DARKCYAN);  // a NULL cell looks like a blank label
        mvaddch(hwnd, cur_row, cur_col, ' ');
      }
      nxt_cur(hwnd);
      WinShowCursor(hwnd, TRUE);
    } else if (type == END_OF_DATA && reference_prompt_is(ReferencePrompt::kNone)) {
      Beep();
      // The marker goes into the cell after the last painted field cell.
      if (here - 1 >= 0 && here - 1 < KV_CELLS) wdbuf[here - 1] = END_OF_DATA;
      init_pair(CLR_RED, CLR_DARKCYAN);
      mvaddch(hwnd, REFERENCE_ROW, REFERENCE_COL - 1, '>');
      message_box(hwnd, "Enter the referential form number.", "Relational record", MB_ENTER | MB_INFORMATION);
      cur_row = REFERENCE_ROW;
      cur_col = REFERENCE_COL;
      // While this prompt stands, paint_field_cell passes keys on as text, so the number can be
      // typed although a field type is chosen.
      if (!reference_prompt_is(ReferencePrompt::kMissing)) set_reference_prompt(ReferencePrompt::kOnDesignGrid);
    }
    if (errcde < 0 && type != kNoTypeChosen && here >= 0 && here < KV_CELLS) {
      wbuf[here] = static_cast<char>(type);
      set_reference_prompt(ReferencePrompt::kNone);
    }
  }
  return restore_cursor(hwnd);
}

// Unlike Create and Field, this also works from a protected screen; both modes are set after
// list_forms, so its own changes to them do not last.
MRESULT form_option(HWND hwnd) {
  if (mode() == TaskMode::kNoFormFile) return form_file_not_opened(hwnd);
  clear(hwnd);
  WinShowCursor(hwnd, FALSE);
  list_forms(hwnd);
  set_mode(TaskMode::kFormList);
  set_screen_mode(ScreenMode::kMenu);
  WinShowCursor(hwnd, TRUE);
  return 0;
}

}  // namespace korvane
