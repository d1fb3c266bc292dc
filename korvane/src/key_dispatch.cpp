// WM_CHAR: every key goes to its handler by the screen mode (blink) and
// the program's activity (task_mode). Virtual keys are looked at first,
// then typed characters, then the cursor-movement keys.
#include <algorithm>

#include "designer/designer_state.h"
#include "handlers.h"
#include "korvane/cells.h"
#include "korvane/dates.h"
#include "korvane/screen.h"

namespace korvane {
namespace {

// What a branch did with the key.
enum class Outcome {
  kNotHandled,  // fall through to the next stage
  kContinue,    // handled; on with the key's repeat count
  kEnd,         // the message is done (an exit was taken)
};

// The list guard: keys that mean nothing in the form list.
bool list_guard() { return mode() == TaskMode::kFormList && !form_on_screen(); }
// The column guard: keys that mean nothing on the index listing's column 0.
bool column_guard() { return mode() == TaskMode::kIndexListing && cur_col == 0; }
// After "Set" in the Field types dialog the keys paint field cells.
bool painting_fields() { return mode() == TaskMode::kDesigning && pending_is(PendingCommand::kPaintFields); }

// The step guard: while a step program inserts a set of relational
// records, the other data-entry commands wait.
bool step_guard(HWND hwnd) {
  if (!(is_relational_form() && step_code == steps::kInsert)) return false;
  WinMessageBox(HWND_DESKTOP, hwnd, "You're inserting a set of relational records.", "Please complete the task.", 0,
                MB_OK | MB_ERROR);
  return true;
}

// Ctrl+R continues a waiting step program as the right mouse button does,
// for a user without a mouse; korvane has no other use for it.
bool is_continue_key(const CHRMSG &m) {
  return (m.fs & KC_CTRL) && !(m.fs & (KC_VIRTUALKEY | KC_ALT)) && (m.chr == 'r' || m.chr == 'R');
}

void send_key(HWND hwnd, USHORT vkey, int repeat) {
  WinSendMsg(hwnd, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, repeat, 0), MPFROM2SHORT(0, vkey));
}

void send_char(HWND hwnd, char ch, int repeat) {
  WinSendMsg(hwnd, WM_CHAR, MPFROMSH2CH(KC_CHAR, repeat, 0), MPFROM2SHORT(static_cast<UCHAR>(ch), 0));
}

class KeyHandler {
 public:
  KeyHandler(HWND hwnd, const CHRMSG &m) : hwnd_(hwnd), m_(m) {}

  // One pass of the repeat loop; sets `ended` when the message is done.
  Outcome run_once(MRESULT &ended) {
    Outcome o = Outcome::kNotHandled;
    if (m_.fs & KC_VIRTUALKEY) o = command_key(ended);
    if (o == Outcome::kNotHandled && (m_.fs & (KC_CHAR | KC_DEADKEY))) o = character_entry(ended);
    if (o == Outcome::kNotHandled && (m_.fs & KC_VIRTUALKEY)) o = cursor_key(ended);
    return o;
  }

 private:
  Outcome end(MRESULT result, MRESULT &ended) {
    ended = result;
    return Outcome::kEnd;
  }
  Outcome restore(MRESULT &ended) { return end(restore_cursor(hwnd_), ended); }
  Outcome home(MRESULT &ended) { return end(home_cursor(hwnd_), ended); }

  // A data-entry function key: its guard, its handler in the form, and the
  // typewriter (nothing) in the menu state.
  Outcome function_key(MRESULT (*handler)(HWND), bool guarded, MRESULT &ended) {
    if (!form_on_screen()) return Outcome::kNotHandled;
    if (guarded && step_guard(hwnd_)) return restore(ended);
    return end(handler(hwnd_), ended);
  }

  // The virtual keys taken before typed characters: the function keys, Esc,
  // Enter, Tab, Backspace, Space, Print Screen and the shift keys.
  Outcome command_key(MRESULT &ended) {
    switch (m_.vkey) {
      case VK_BREAK:
      case VK_PAUSE:
      case VK_SCRLLOCK:
      case VK_NUMLOCK:
      case VK_SYSRQ:
      case VK_SHIFT:
      case VK_CTRL:
      case VK_ALT: return restore(ended);
      case VK_PRINTSCRN:
        if (column_guard() || !form_on_screen()) return restore(ended);
        print_screen(hwnd_);
        return home(ended);
      case VK_ESC:
        if (mode() == TaskMode::kIndexListing && screen_mode_is(ScreenMode::kMenu))
          return end(leave_index_listing(hwnd_), ended);
        if (column_guard() || !form_on_screen()) return restore(ended);
        if (in_repair_mode()) leave_repair_mode(hwnd_);
        set_pending(PendingCommand::kEscaped);
        set_mode(TaskMode::kReady);
        clrhdln(hwnd_);
        WinShowCursor(hwnd_, TRUE);
        Beep();
        return home(ended);
      case VK_SPACE:
        if (painting_fields()) return end(paint_field_cell(hwnd_), ended);
        if (column_guard() || !form_on_screen()) return restore(ended);
        spc_bar(hwnd_);
        return end(0, ended);
      case VK_BACKSPACE:
        if (list_guard() || column_guard()) return restore(ended);
        if (form_on_screen()) {
          cur_lft(hwnd_);
          return end(0, ended);
        }
        if (xCursor > 0) {
          send_key(hwnd_, VK_LEFT, 1);
          send_key(hwnd_, VK_DELETE, 1);
        }
        return Outcome::kNotHandled;  // and on through character entry
      case VK_TAB:
        if (list_guard() || column_guard()) return restore(ended);
        if (form_on_screen()) {
          tab_hor(hwnd_);
          return end(0, ended);
        }
        send_char(hwnd_, ' ', std::min(8 - xCursor % 8, xMax - xCursor));
        return Outcome::kNotHandled;
      case VK_BACKTAB:
        if (list_guard() || column_guard()) return restore(ended);
        if (form_on_screen()) return restore(ended);
        if (xCursor > 0) send_key(hwnd_, VK_LEFT, (xCursor - 1) % 8 + 1);
        return Outcome::kNotHandled;
      case VK_ENTER:
      case VK_NEWLINE: return enter_key(ended);
      case VK_F1: return function_key(search_record, true, ended);
      case VK_F2: return function_key(show_index_listing, true, ended);
      case VK_F3: return function_key(update_record, true, ended);
      case VK_F4: return function_key(insert_record, false, ended);
      case VK_F5: return function_key(print_index_listing, true, ended);
      case VK_F6: return function_key(print_records, true, ended);
      case VK_F7: return function_key(delete_record, true, ended);
      case VK_F9: return function_key(enter_repair_mode, true, ended);
      case VK_F8:
      case VK_F10:
      case VK_F11:
      case VK_F12:
        if (!form_on_screen()) return Outcome::kNotHandled;
        return home(ended);
      default: return Outcome::kNotHandled;
    }
  }

  Outcome enter_key(MRESULT &ended) {
    if (mode() == TaskMode::kFormList) {
      WinShowCursor(hwnd_, FALSE);
      return end(open_selected_form(hwnd_), ended);
    }
    if (typing_reference_number()) {
      WinShowCursor(hwnd_, FALSE);
      return end(end_referential_number(hwnd_), ended);
    }
    if (mode() == TaskMode::kIndexListing) {
      WinShowCursor(hwnd_, FALSE);
      return end(pick_listing_entry(hwnd_), ended);
    }
    if (form_on_screen()) {
      WinShowCursor(hwnd_, FALSE);
      cur_dwn(hwnd_);
      return end(0, ended);
    }
    xCursor = 0;
    yCursor = yMax > 0 ? (yCursor + 1) % yMax : 0;
    return Outcome::kNotHandled;
  }

  Outcome character_entry(MRESULT &ended) {
    const char ch = static_cast<char>(m_.chr);
    if (typing_reference_number()) return end(take_referential_number(hwnd_, m_.chr), ended);
    if (painting_fields()) return end(paint_field_cell(hwnd_), ended);
    if (mode() == TaskMode::kIndexListing && ch == '+') return end(listing_next_page(hwnd_), ended);
    if (mode() == TaskMode::kIndexListing && cur_col == 0) return restore(ended);
    if (wdbuf != nullptr && cur_row >= 0 && cur_row < max_row && cur_col >= 0 && cur_col < max_col &&
        dbuf(cur_row, cur_col) == END_OF_DATA) {
      hom_cur(hwnd_);
      return end(0, ended);
    }
    if (!form_on_screen()) {
      typewriter_store(hwnd_, ch, (m_.fs & KC_DEADKEY) != 0);
      return Outcome::kContinue;
    }
    if (ch < 0x20 || ch > 0x7E) {
      wmove(hwnd_, cur_row, cur_col);
      return end(0, ended);
    }
    WinShowCursor(hwnd_, FALSE);
    which_cyan(hwnd_, ch);
    // On the last cell of the data the cursor stays where it is.
    const int next = cur_row * max_col + cur_col + 1;
    if (next < KV_CELLS && wdbuf[next] == END_OF_DATA) return restore(ended);
    nxt_cur(hwnd_);
    WinShowCursor(hwnd_, TRUE);
    return end(0, ended);
  }

  // The virtual keys no earlier stage took: the arrows, the page keys,
  // Home, End, Insert and Delete.
  Outcome cursor_key(MRESULT &ended) {
    switch (m_.vkey) {
      case VK_LEFT:
        if (list_guard() || column_guard()) return restore(ended);
        if (form_on_screen()) {
          cur_lft(hwnd_);
          return end(0, ended);
        }
        typewriter_back();
        return Outcome::kContinue;
      case VK_RIGHT:
        if (list_guard() || column_guard()) return restore(ended);
        if (form_on_screen()) {
          cur_rgt(hwnd_);
          return end(0, ended);
        }
        typewriter_advance();
        return Outcome::kContinue;
      case VK_UP:
        if (mode() == TaskMode::kFormList) return end(form_list_up(hwnd_), ended);
        if (mode() == TaskMode::kIndexListing && screen_mode_is(ScreenMode::kMenu))
          return end(listing_previous_line(hwnd_), ended);
        if (form_on_screen()) {
          cur_up(hwnd_);
          return end(0, ended);
        }
        yCursor = std::max(yCursor - 1, 0);
        return Outcome::kContinue;
      case VK_DOWN:
        if (mode() == TaskMode::kFormList) return end(form_list_down(hwnd_), ended);
        if (mode() == TaskMode::kIndexListing && screen_mode_is(ScreenMode::kMenu))
          return end(listing_next_line(hwnd_), ended);
        if (form_on_screen()) {
          cur_dwn(hwnd_);
          return end(0, ended);
        }
        yCursor = std::min(yCursor + 1, yMax - 1);
        return Outcome::kContinue;
      case VK_PAGEUP:
      case VK_PAGEDOWN:
      case VK_HOME:
      case VK_END:
        if (list_guard() || column_guard()) return restore(ended);
        if (form_on_screen()) return end(browse_records(hwnd_, m_.vkey), ended);
        if (m_.vkey == VK_PAGEUP) yCursor = 0;
        if (m_.vkey == VK_PAGEDOWN) yCursor = yMax - 1;
        if (m_.vkey == VK_HOME) xCursor = 0;
        if (m_.vkey == VK_END) xCursor = xMax - 1;
        return Outcome::kContinue;
      case VK_INSERT:
        if (list_guard() || column_guard()) return restore(ended);
        if (form_on_screen()) return end(related_form_search(hwnd_), ended);
        return end(0, ended);
      case VK_DELETE:
        if (list_guard() || column_guard()) return restore(ended);
        if (!form_on_screen()) return Outcome::kContinue;
        if (mode() == TaskMode::kIndexListing && cur_col > 0) {
          clrmes(hwnd_);
          set_pending(PendingCommand::kCleared);
          set_mode(TaskMode::kReady);
          return restore(ended);
        }
        return end(clear_entry(hwnd_), ended);
      default: return Outcome::kNotHandled;
    }
  }

  HWND hwnd_;
  const CHRMSG &m_;
};

}  // namespace

MRESULT on_char(HWND hwnd) {
  const CHRMSG m = *kvCurrentCharMsg();  // a copy: nested sends replace the current one
  if (xMax == 0 || yMax == 0 || (m.fs & KC_KEYUP) || (m.fs & KC_INVALIDCHAR)) return restore_cursor(hwnd);
  if (m.fs & KC_INVALIDCOMP) {
    typewriter_advance();
    WinAlarm(HWND_DESKTOP, WA_ERROR);
  }
  if (is_continue_key(m)) return step_waits_for_click() ? resume_step(hwnd) : restore_cursor(hwnd);
  KeyHandler handler(hwnd, m);
  for (int repeat = 0; repeat < m.cRepeat; ++repeat) {
    MRESULT ended = 0;
    if (handler.run_once(ended) == Outcome::kEnd) return ended;
  }
  WinCreateCursor(hwnd, static_cast<LONG>(cxChar) * xCursor, static_cast<LONG>(cyClient) - cyChar * (1 + yCursor), 0, 0,
                  CURSOR_SETPOS, nullptr);
  return 0;
}

}  // namespace korvane
