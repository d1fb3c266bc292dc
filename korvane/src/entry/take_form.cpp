// Taking a form of the open form file into use: reading it, opening its
// files, or creating them when it has none yet.
#include <cstring>

#include "entry/entry.h"
#include "korvane/cells.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "repair/repair.h"

namespace korvane::entry {
namespace {

// The referential form number is to be typed into its cells.
MRESULT ask_reference(HWND hwnd) {
  put_text(hwnd, REFERENCE_ROW, REFERENCE_COL - 1, ">__", CLR_WHITE, CLR_DARKCYAN);
  message(hwnd, "Enter the referential form number.", "Relational record", MB_ENTER | MB_INFORMATION);
  cur_row = REFERENCE_ROW;
  cur_col = REFERENCE_COL;
  ask_reference_number(ReferencePrompt::kMissing);
  return restore_cursor(hwnd);
}

MRESULT reference_out_of_range(HWND hwnd) {
  message(hwnd, "Reference no. > 16 or zero.", "Error:", MB_CANCEL | MB_ERROR);
  wbuf[REFERENCE_CELL] = wbuf[REFERENCE_CELL + 1] = ' ';
  put_text(hwnd, REFERENCE_ROW, REFERENCE_COL, "  ", CLR_BLACK, CLR_DARKCYAN);
  cur_row = REFERENCE_ROW;
  cur_col = REFERENCE_COL;
  ask_reference_number(ReferencePrompt::kOutOfRange);
  return restore_cursor(hwnd);
}

// The alignment of the entries restores the types from temp_buffer: it must
// hold what the form file now holds (the set file's name that do_Setfile
// put into row 0, a referential form number just typed).
void keep_types() {
  if (wbuf != nullptr && temp_buffer != nullptr) std::memcpy(temp_buffer, wbuf, KV_CELLS);
}

// Step 4: do_Create, one index file name at a time. True when the files are
// to be opened again (step 3); false when the command ended.
bool create_files(HWND hwnd, MRESULT &result) {
  for (;;) {
    set_mode(TaskMode::kReady);
    const int rc = do_Create(hwnd);
    keep_types();
    if (rc == NO_REFERENCE) {
      result = ask_reference(hwnd);
      return false;
    }
    if (rc == BAD_REFERENCE) {
      result = reference_out_of_range(hwnd);
      return false;
    }
    if (rc == REFERENCE_WITHOUT_INDEX) {
      message(hwnd, "No index file in referential form.",
              std::string_view(dlg_file_name, strnlen(dlg_file_name, sizeof dlg_file_name)), MB_OK | MB_ERROR);
      result = reference_out_of_range(hwnd);
      return false;
    }
    if (rc != NEXT_INDEX_NAME) return true;
    set_mode(TaskMode::kNamingIndexFile);
    run_directory_dialog(hwnd);
    records_flag = 1;
  }
}

}  // namespace
}  // namespace korvane::entry

namespace korvane {

MRESULT open_form_files(HWND hwnd) {
  using namespace entry;
  cur_form = state().form_index;  // the form in the buffers
  keep_types();
  // Each pass either ends the command or has just created files; a user who
  // declines to create them ends it.
  for (;;) {
    const int rc = do_Open(hwnd);
    if (rc >= 0) {
      // The data of a form whose files exist can be searched at once.
      records_flag = 1;
      if (form_on_screen()) key_help_line(hwnd);
      return home_cursor(hwnd);
    }
    if (rc == NO_REFERENCE) return ask_reference(hwnd);
    if (rc != KV_NO_FILES) {
      library_error(hwnd, rc);
      return restore_cursor(hwnd);
    }
    const std::string title = "Form # " + std::to_string(cur_form + 1);
    if (message(hwnd, "Primary index system does not exist. Create it ?", title, MB_YESNO | MB_QUERY) != MBID_YES) {
      if (mode() == TaskMode::kReady) home_cursor(hwnd);
      return 0;
    }
    std::memset(dlg_file_name, 0, sizeof dlg_file_name);
    set_mode(TaskMode::kNamingSetFile);
    run_directory_dialog(hwnd);
    records_flag = 0;
    MRESULT result = 0;
    if (!create_files(hwnd, result)) return result;
  }
}

MRESULT open_selected_form(HWND hwnd) {
  using namespace entry;
  const int form = state().form_index;
  WinShowCursor(hwnd, FALSE);
  if (form < 0 || form >= MXFILS) return restore_cursor(hwnd);
  cur_form = form;
  end_reference_prompt();  // the prompt belonged to the form before
  related().base = form;
  repair::reset();
  reset_insertion();  // an insertion left pending belongs to the form before
  FPT = form * FORM_BYTES;
  errcde = form_rd(hwnd);
  if (errcde != 0) {
    disk_error(hwnd, "form_rd() : ", errcde, false);
    return restore_cursor(hwnd);
  }
  if (wbuf[3] == CELL_BLANK_LABEL && !form_has_fields) {
    message(hwnd, "Point-and-click the Form menu bar.", "- Help -", MB_OK | MB_INFORMATION);
    cur_row = 1;
    cur_col = 0;
    wmove(hwnd, cur_row, cur_col);
    set_screen_mode(ScreenMode::kUnprotected);
    return 0;
  }
  return open_form_files(hwnd);
}

}  // namespace korvane
