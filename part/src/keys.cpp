// WM_CHAR: the keys of the character grid; before the grid every key is
// ignored.
#include "korvane/screen.h"
#include "kv/screen_mode.h"
#include "window.h"

namespace part {
namespace {

using kv::screen::home_cursor;
using kv::screen::restore_cursor;

// One key of the grid; false when it is not one of the keys below.
bool grid_key(HWND hwnd, const CHRMSG &m) {
  if (m.fs & KC_VIRTUALKEY) {
    switch (m.vkey) {
      case VK_BREAK:
      case VK_PAUSE:
      case VK_SCRLLOCK:
      case VK_NUMLOCK:
      case VK_SYSRQ:
      case VK_PAGEUP:
      case VK_PAGEDOWN:
      case VK_INSERT: restore_cursor(hwnd); return true;
      case VK_PRINTSCRN: home_cursor(hwnd); return true;
      case VK_ESC:
        clrhdln(hwnd);
        WinShowCursor(hwnd, TRUE);
        Beep();
        home_cursor(hwnd);
        return true;
      case VK_SPACE: spc_bar(hwnd); return true;
      case VK_BACKSPACE:
      case VK_LEFT: cur_lft(hwnd); return true;
      case VK_TAB: tab_hor(hwnd); return true;
      case VK_BACKTAB: return true;
      case VK_ENTER:
      case VK_NEWLINE:
        WinShowCursor(hwnd, FALSE);
        cur_dwn(hwnd);
        return true;
      case VK_DOWN: cur_dwn(hwnd); return true;
      case VK_UP: cur_up(hwnd); return true;
      case VK_RIGHT: cur_rgt(hwnd); return true;
      case VK_HOME: hom_cur(hwnd); return true;
      case VK_DELETE:
        WinShowCursor(hwnd, FALSE);
        del_lne(hwnd);
        WinShowCursor(hwnd, TRUE);
        home_cursor(hwnd);
        return true;
      default:
        if (m.vkey >= VK_F1 && m.vkey <= VK_F12) {
          restore_cursor(hwnd);
          return true;
        }
        break;
    }
  }
  if (m.fs & (KC_CHAR | KC_DEADKEY)) {
    const int ch = m.chr;
    if (ch >= 0x20 && ch <= 0x7e) {
      WinShowCursor(hwnd, FALSE);
      const bool key_cell = buf(cur_row, cur_col) >= 25 && buf(cur_row, cur_col) <= 31;
      if (kv::screen_mode_is(kv::ScreenMode::kUnprotected)) {
        buf(cur_row, cur_col) = static_cast<char>(ch);
        init_pair(CLR_DARKBLUE, CLR_DARKCYAN);
      } else {
        dbuf(cur_row, cur_col) = static_cast<char>(ch);
        init_pair(CLR_BLACK, key_cell ? CLR_CYAN : CLR_WHITE);
      }
      mvaddch(hwnd, cur_row, cur_col, static_cast<char>(ch));
      nxt_cur(hwnd);
      WinShowCursor(hwnd, TRUE);
    } else {
      wmove(hwnd, cur_row, cur_col);
    }
    return true;
  }
  return false;
}

}  // namespace

MRESULT on_char(HWND hwnd) {
  const CHRMSG m = *CHARMSG(&msg);
  if (xMax == 0 || yMax == 0) return 0;
  if (m.fs & (KC_KEYUP | KC_INVALIDCHAR)) return 0;
  if (m.fs & KC_INVALIDCOMP) {
    xCursor = (xCursor + 1) % xMax;
    if (xCursor == 0) yCursor = (yCursor + 1) % yMax;
    WinAlarm(HWND_DESKTOP, WA_ERROR);
  }
  for (int i = 0; i < m.cRepeat && kv::form_on_screen(); ++i) grid_key(hwnd, m);
  WinCreateCursor(hwnd, cxChar * xCursor, cyClient - cyChar * (1 + yCursor), 0, 0, CURSOR_SETPOS, nullptr);
  return 0;
}

}  // namespace part
