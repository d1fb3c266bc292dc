// Enter or a left click in the index listing: the form comes back with the
// record of the selected key; Esc: it comes back as it was before F2.
#include <cstring>
#include <string>

#include "entry/entry.h"
#include "handlers.h"
#include "korvane/cells.h"
#include "korvane/forms.h"
#include "korvane/screen.h"
#include "listing_state.h"

namespace korvane {
namespace {

using namespace listing;

// The form from the buffers, as the form reader draws it, with the typed
// data in the fields. Cells of one colour are drawn as one run.
void redraw_form(HWND hwnd) {
  for (int row = 0; row < max_row; ++row) {
    int col = 0;
    while (col < max_col) {
      LONG fore = CLR_DARKBLUE, back = CLR_DARKCYAN;
      std::string run;
      auto cell_of = [&](int c, LONG &f, LONG &b) {
        const auto type = static_cast<unsigned char>(buf(row, c));
        if (row == 23 && c >= 76) {
          f = CLR_WHITE, b = CLR_DARKCYAN;
          return ' ';
        }
        if (is_field_code(type)) {
          f = CLR_BLACK, b = is_key_code(type) ? CLR_CYAN : CLR_WHITE;
          const char ch = dbuf(row, c);
          return static_cast<unsigned char>(ch) < 0x20 ? ' ' : ch;
        }
        f = CLR_DARKBLUE, b = CLR_DARKCYAN;
        return type < 0x20 ? ' ' : static_cast<char>(type);
      };
      const int start = col;
      run += cell_of(col, fore, back);
      for (++col; col < max_col; ++col) {
        LONG f = 0, b = 0;
        const char ch = cell_of(col, f, b);
        if (f != fore || b != back) break;
        run += ch;
      }
      init_pair(fore, back);
      mvaddstr(hwnd, row, start, run.c_str());
    }
  }
  const int eod = eod_row * max_col + eod_col;
  if (eod >= 0 && eod < KV_CELLS) wdbuf[eod] = END_OF_DATA;
}

// Locates the key again and shows the record as a search shows it.
MRESULT show_picked_record(HWND hwnd, long record) {
  struct ISAM &cursor = RDBMS[cur_index];
  const long found = locate_index(cur_index, reinterpret_cast<unsigned char *>(indexKey));
  if (found == KV_FAILED) {
    cursor.SaveKey = KV_FAILED;
    disk_error(hwnd, errfunc, errcde);
    return restore_cursor(hwnd);
  }
  if (found == KV_KEY_NOT_FOUND) {
    cursor.SaveKey = KV_KEY_NOT_FOUND;
    Beep();
    WinMessageBox(HWND_DESKTOP, hwnd, "Key record could not be found.", indexKey, 0, MB_OK | MB_ERROR);
    return restore_cursor(hwnd);
  }
  // The record of the entry that was picked: with equal keys the search
  // would give the first of them.
  cursor.SaveKey = record;
  const long node = cursor.Curr_Node;
  const unsigned no = cursor.Curr_No;
  const int rc = do_Open(hwnd);
  cursor.Curr_Node = node;
  cursor.Curr_No = no;
  if (rc < 0) {
    disk_error(hwnd, errfunc, rc);
    return restore_cursor(hwnd);
  }
  const bool last = static_cast<unsigned long>(record) + 1 == CurDHdr[cur_form].num_recs;
  // The record is read and drawn as a search shows it: every field cell,
  // the dates and the cents of money fields included.
  if (!entry::show_record(hwnd)) return restore_cursor(hwnd);
  // Written once the record is shown, which redraws the head line.
  if (last) {
    Beep();
    init_pair(CLR_BLACK, CLR_DARKCYAN);
    mvaddstr(hwnd, 0, 67, "<Last record>");
    cursor.endfg = 1;
  }
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, 24, 24, 65, 79);
  cursor.fndfg = 1;
  records_flag = 1;
  Beep();
  return home_cursor(hwnd);
}

}  // namespace

MRESULT leave_index_listing(HWND hwnd) {
  if (wbuf == nullptr) return restore_cursor(hwnd);
  WinShowCursor(hwnd, FALSE);
  // '+' at the last node made the selected entry the current record; the
  // record on the form is still the one shown before, and F3 and F7 act on
  // that one.
  if (cur_index >= 0 && cur_index < _NFILE) RDBMS[cur_index].SaveKey = position().shown_record;
  clear(hwnd);
  redraw_form(hwnd);
  set_screen_mode(ScreenMode::kProtected);
  set_mode(TaskMode::kReady);
  clrmes(hwnd);
  entry::key_help_line(hwnd);
  Beep();
  return home_cursor(hwnd);
}

MRESULT pick_listing_entry(HWND hwnd) {
  Position &p = position();
  if (B_tree == nullptr || cur_index < 0 || cur_index >= _NFILE || wbuf == nullptr) return restore_cursor(hwnd);
  const int at = p.page_first + p.row - kFirstRow;
  if (at >= p.listed) return restore_cursor(hwnd);  // nothing listed to pick
  WinShowCursor(hwnd, FALSE);
  const std::string key = entry_key(*B_tree, at);
  const long record = entry_record(*B_tree, at);
  std::memset(indexKey, 0, sizeof indexKey);
  std::memcpy(indexKey, key.data(), std::min(key.size(), sizeof indexKey - 1));

  clear(hwnd);
  init_pair(CLR_WHITE, CLR_BLACK);
  mvaddstr(hwnd, 24, 65, "Please wait....");
  redraw_form(hwnd);
  hom_cur(hwnd);  // the first field, with the clock refreshed
  set_screen_mode(ScreenMode::kProtected);
  clrmes(hwnd);
  init_pair(CLR_YELLOW, CLR_BLACK);
  mvaddstr(hwnd, ROW_MESSAGE, 0, "<== <F2> Index listing");
  RDBMS[cur_index].fndfg = 1;
  WinShowCursor(hwnd, TRUE);
  return show_picked_record(hwnd, record);
}

}  // namespace korvane
