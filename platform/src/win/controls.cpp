/*
 * Creates the dialog controls, handles their input and draws them into cells. Messages reach
 * control_proc, which changes the window's text or its ControlData, repaints the control and tells
 * the owner. An entry field is first scrolled to its caret, then drawn, then given the cursor,
 * because the last two depend on the first character shown. Focus is shared through sys(), and it
 * also decides which push button carries the default mark. Handlers of the owner may run during a
 * notification or a focus change, so the window is looked up again before further use in those
 * paths.
 */
#include "win/controls.h"

#include <algorithm>
#include <cctype>

#include "win/frame.h"
#include "win/theme.h"

namespace kv::win {

namespace {

Window *dialog_of(Window *w) { return top_level(w); }

// The push button that Enter presses: the focused one, else the default.
bool shows_default(Window *w) {
  // A focused push button takes the mark only within its own top-level window. While the focus is
  // on an entry field or in another dialog, the mark stays with the button flagged is_default.
  Window *f = find(sys().focus);
  if (f && f->kind == Kind::PushButton && top_level(f) == top_level(w)) return f == w;
  return w->control->is_default;
}

// A focus change can move the default mark from one button to another, so all push buttons
// directly under the dialog are repainted, not just the one concerned.
void redraw_buttons(Window *dlg) {
  if (!dlg) return;
  for (HWND k : dlg->children)
    if (Window *c = find(k); c && c->kind == Kind::PushButton) draw_control(c);
}

// The id and the code share the first parameter and the control's handle fills the second. Nothing
// is sent when the owner is unset or already gone.
void notify(Window *w, USHORT code) {
  if (w->owner && find(w->owner)) send(w->owner, WM_CONTROL, MPFROM2SHORT(w->id, code), MPFROMHWND(w->handle));
}

// Only the focused entry field may take the cursor, as there is one for the whole desktop.
void place_cursor(Window *w) {
  if (w->kind != Kind::Entry || sys().focus != w->handle) return;
  ControlData &d = *w->control;
  int rows = rows_of(w);
  // The caret is an index into the text; subtracting the first shown character gives the column.
  LONG x = (d.caret - d.first) * kCellW;
  LONG y = (rows - 1) * kCellH;
  // Creating the cursor leaves it hidden, so it has to be shown again after each move.
  WinCreateCursor(w->handle, x, y, kCellW, kCellH, CURSOR_SOLID, nullptr);
  WinShowCursor(w->handle, TRUE);
}

// Brings the caret into range and moves the view no further than needed. With 10 columns, first 0
// and caret 12, first becomes 3 and the caret stands in the last column.
void scroll_to_caret(Window *w) {
  ControlData &d = *w->control;
  // At least one column, so that a field without width does not push first past the caret.
  int cols = std::max(1, cols_of(w));
  int len = static_cast<int>(w->text.size());
  // The caret may equal the length, which is the place behind the last character.
  d.caret = std::clamp(d.caret, 0, len);
  if (d.caret < d.first) d.first = d.caret;
  if (d.caret >= d.first + cols) d.first = d.caret - cols + 1;
  d.first = std::max(0, d.first);
}

// The notification comes last because the owner's handler may change or destroy the control;
// callers return right afterwards without touching it.
void text_changed(Window *w) {
  w->control->changed = true;
  scroll_to_caret(w);
  draw_control(w);
  place_cursor(w);
  notify(w, EN_CHANGE);
}

// Returns true when the key is used up, even if it changed nothing; false passes it on to the
// default handling.
bool entry_key(Window *w, USHORT fs, USHORT chr, USHORT vk) {
  ControlData &d = *w->control;
  std::string &t = w->text;
  int len = static_cast<int>(t.size());
  // Space can arrive as a virtual key as well as a character, so it is the one virtual key
  // accepted as text.
  bool plain_char = (fs & KC_CHAR) && !(fs & (KC_CTRL | KC_ALT)) && chr >= 0x20 && chr != 0x7F &&
                    (!(fs & KC_VIRTUALKEY) || vk == VK_SPACE);
  if (plain_char) {
    if (d.read_only) return true;
    // Typing replaces the selected text. len must be reset too, or the caret and limit tests below
    // would use the old length.
    if (d.select_all) {
      t.clear();
      d.caret = d.first = 0;
      d.select_all = false;
      len = 0;
    }
    // Overwriting at the end of the text has nothing to replace, so it inserts as well. The limit
    // counts only where the text grows: with a limit of 3, the b of "abc" can still be
    // overwritten, but a character after the c is refused.
    if (d.insert || d.caret >= len) {
      if (len >= d.limit) {
        notify(w, EN_OVERFLOW);
        return true;
      }
      t.insert(t.begin() + d.caret, static_cast<char>(chr));
    } else {
      t[static_cast<size_t>(d.caret)] = static_cast<char>(chr);
    }
    ++d.caret;
    text_changed(w);
    return true;
  }
  if (!(fs & KC_VIRTUALKEY)) return false;
  // Keys that the field handles drop the selection; the old state is kept for Backspace and
  // Delete, which then clear the whole text.
  bool had_selection = d.select_all;
  d.select_all = false;
  switch (vk) {
    case VK_LEFT:
      if (d.caret > 0) --d.caret;
      break;
    case VK_RIGHT:
      if (d.caret < len) ++d.caret;
      break;
    case VK_HOME: d.caret = 0; break;
    case VK_END: d.caret = len; break;
    case VK_INSERT:
      d.insert = !d.insert;
      notify(w, EN_INSERTMODETOGGLE);
      break;
    case VK_BACKSPACE:
      if (d.read_only) break;
      if (had_selection) {
        t.clear();
        d.caret = 0;
      } else if (d.caret > 0) {
        // The decrement both moves the caret and names the character to remove: from caret 3 it
        // erases index 2.
        t.erase(static_cast<size_t>(--d.caret), 1);
      } else {
        // Nothing to erase, so this leaves for the common repaint below, without EN_CHANGE and
        // without setting the changed flag.
        break;
      }
      // text_changed has already scrolled, drawn and placed the cursor, so the common steps are
      // skipped.
      text_changed(w);
      return true;
    case VK_DELETE:
      if (d.read_only) break;
      if (had_selection) {
        t.clear();
        d.caret = 0;
      } else if (d.caret < len) {
        t.erase(static_cast<size_t>(d.caret), 1);
      } else {
        break;
      }
      text_changed(w);
      return true;
    default:
      if (had_selection) {
        // The key is not for this field, so its selection must stay as it was.
        d.select_all = true;
      }
      return false;
  }
  scroll_to_caret(w);
  draw_control(w);
  place_cursor(w);
  return true;
}

// Button styles other than the radio and check box ones listed become push buttons. cls must not
// be null; make_control checks that first.
Kind kind_from_class(PCSZ cls, ULONG style) {
  std::string c = cls;
  if (c == "#3") {
    switch (style & BS_PRIMARYSTYLES) {
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return Kind::Radio;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX: return Kind::CheckBox;
      default: return Kind::PushButton;
    }
  }
  if (c == "#5") return (style & 0xFF) == SS_GROUPBOX ? Kind::GroupBox : Kind::Static;
  if (c == "#6") return Kind::Entry;
  return Kind::User;
}

const char *class_of(Kind k) {
  switch (k) {
    case Kind::Static:
    case Kind::GroupBox: return "#5";
    case Kind::Entry: return "#6";
    default: return "#3";
  }
}

}  // namespace

// A control without an owner reports to its parent. Returns null if the window cannot be created.
Window *make_control(HWND parent, HWND owner, Kind kind, const std::string &text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, ULONG id, int limit) {
  Window *w =
      create_window(parent, owner ? owner : parent, kind, class_of(kind), control_proc, style, x, y, cx, cy, id, text);
  if (!w) return nullptr;
  // Must be attached before draw_control, which ignores windows without it.
  w->control = std::make_unique<ControlData>();
  ControlData &d = *w->control;
  d.is_default = kind == Kind::PushButton && (style & BS_DEFAULT);
  // The plain BS_RADIOBUTTON and BS_CHECKBOX styles do not check themselves: a click only notifies
  // the owner, which sets the mark with BM_SETCHECK.
  d.auto_check = !(kind == Kind::Radio && (style & BS_PRIMARYSTYLES) == BS_RADIOBUTTON) &&
                 !(kind == Kind::CheckBox && (style & BS_PRIMARYSTYLES) == BS_CHECKBOX);
  // A limit of 0 keeps the default of ControlData, so an entry field's initial text of 40
  // characters is cut to 32.
  if (limit > 0) d.limit = limit;
  if (kind == Kind::Entry && static_cast<int>(w->text.size()) > d.limit) w->text.resize(static_cast<size_t>(d.limit));
  d.read_only = kind == Kind::Entry && (style & ES_READONLY);
  d.align = style & (DT_CENTER | DT_RIGHT);
  w->created = true;
  draw_control(w);
  return w;
}

Window *make_control(HWND parent, HWND owner, PCSZ cls, const std::string &text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, ULONG id) {
  if (!cls) return nullptr;
  Kind k = kind_from_class(cls, style);
  if (k == Kind::User) return nullptr;
  return make_control(parent, owner, k, text, style, x, y, cx, cy, id, 0);
}

bool focusable(Window *w) {
  if (!w || !w->control) return false;
  switch (w->kind) {
    case Kind::Entry:
    case Kind::PushButton:
    case Kind::Radio:
    case Kind::CheckBox: return is_visible(w) && is_enabled(w);
    default: return false;
  }
}

// Walks back from w to the nearest sibling with WS_GROUP, then forward to the next one. For
// children A (group), B, C (group), D, asking for B gives A and B, and asking for D gives C and D.
std::vector<HWND> group_of(Window *w) {
  std::vector<HWND> out;
  Window *p = w ? find(w->parent) : nullptr;
  if (!p) return out;
  auto &kids = p->children;
  auto it = std::find(kids.begin(), kids.end(), w->handle);
  if (it == kids.end()) return out;
  size_t i = static_cast<size_t>(it - kids.begin());
  size_t start = i;
  // The walk begins at w itself, so a control with WS_GROUP starts its own group. Without such a
  // style it ends at the first child.
  while (start > 0) {
    Window *c = find(kids[start]);
    if (c && (c->style & WS_GROUP)) break;
    --start;
  }
  for (size_t k = start; k < kids.size(); ++k) {
    Window *c = find(kids[k]);
    if (!c) continue;
    // The first member usually carries WS_GROUP itself and must not end the group at once.
    if (k != start && (c->style & WS_GROUP)) break;
    if (c->control) out.push_back(kids[k]);
  }
  return out;
}

// Shared by the mouse, the space key and BM_CLICK. A push button posts its command, while the
// other kinds notify as their last step, since w may be gone after that.
void click_control(Window *w, bool mouse) {
  if (!w || !w->control || !is_enabled(w)) return;
  HWND h = w->handle;
  switch (w->kind) {
    case Kind::PushButton:
      if (w->owner)
        post(w->owner, WM_COMMAND, MPFROMSHORT(w->id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, mouse ? TRUE : FALSE));
      break;
    case Kind::Radio:
      if (w->control->auto_check) {
        // Clears the other radio buttons of the group first, so that one stays checked. Clicking
        // the checked one again leaves it checked and still notifies.
        for (HWND k : group_of(w)) {
          Window *c = find(k);
          if (c && c->kind == Kind::Radio && c->control->checked && k != h) {
            c->control->checked = false;
            draw_control(c);
          }
        }
        w->control->checked = true;
        draw_control(w);
      }
      notify(w, BN_CLICKED);
      break;
    case Kind::CheckBox:
      if (w->control->auto_check) {
        w->control->checked = !w->control->checked;
        draw_control(w);
      }
      notify(w, BN_CLICKED);
      break;
    default: break;
  }
}

// Paints the whole control from its current state, so callers change the state first. Windows that
// are not controls or cover no cell are skipped.
void draw_control(Window *w) {
  if (!w || !w->control) return;
  ControlData &d = *w->control;
  int rows = rows_of(w), cols = cols_of(w);
  if (rows <= 0 || cols <= 0) return;
  bool focused = sys().focus == w->handle;
  bool enabled = is_enabled(w);
  std::uint32_t fg = enabled ? theme::kDialogFg : theme::kDisabledFg, bg = theme::kDialogBg;
  std::string label = strip_mnemonic(w->text);
  switch (w->kind) {
    case Kind::Static: {
      fill(w, 0, 0, rows, cols, display::Cell{' ', fg, bg});
      // Cut to the width first, so that start cannot become negative. In 10 columns, "OK" starts
      // at 4 when centred and at 8 when right-aligned.
      std::string t = label.substr(0, static_cast<size_t>(cols));
      int start = 0;
      if (d.align & DT_CENTER) start = (cols - static_cast<int>(t.size())) / 2;
      else if (d.align & DT_RIGHT) start = cols - static_cast<int>(t.size());
      put_text(w, 0, start, t, fg, bg);
      break;
    }
    case Kind::GroupBox:
      draw_box(w, 0, 0, rows, cols, fg, bg);
      // Starts at column 1 and leaves out two columns, which keeps the corners of the box.
      if (!label.empty()) put_text(w, 0, 1, label, fg, bg, cols - 2);
      break;
    case Kind::Entry: {
      std::uint32_t efg = enabled ? theme::kEntryFg : theme::kDisabledFg, ebg = theme::kEntryBg;
      // The selection shows only while the field has the focus, and only behind the text: the fill
      // below keeps the normal entry colours.
      if (focused && d.select_all && !w->text.empty()) {
        efg = theme::kSelectFg;
        ebg = theme::kSelectBg;
      }
      fill(w, 0, 0, rows, cols, display::Cell{' ', theme::kEntryFg, theme::kEntryBg});
      // substr throws when the start lies beyond the end, hence the test.
      std::string shown =
          d.first < static_cast<int>(w->text.size()) ? w->text.substr(static_cast<size_t>(d.first)) : "";
      // Masks only what is drawn; the stored text is unchanged.
      if (w->style & ES_UNREADABLE) shown.assign(shown.size(), '*');
      put_text(w, rows - 1, 0, shown, efg, ebg, cols);
      break;
    }
    case Kind::PushButton: {
      std::uint32_t bfg = focused ? theme::kSelectFg : enabled ? theme::kButtonFg : theme::kDisabledFg;
      std::uint32_t bbg = focused ? theme::kSelectBg : theme::kButtonBg;
      fill(w, 0, 0, rows, cols, display::Cell{' ', bfg, bbg});
      int row = (rows - 1) / 2;
      // The outer columns are kept free for the brackets of the default button. The width is
      // measured without the mnemonic mark: "Cancel" in 12 columns starts at column 3.
      int room = std::max(0, cols - 2);
      int width = std::min(room, static_cast<int>(label.size()));
      put_label(w, row, (cols - width) / 2, w->text, bfg, bbg, !focused && enabled ? theme::kMnemonicFg : bfg, room);
      if (shows_default(w) && cols >= 2) {
        put(w, row, 0, display::Cell{'[', bfg, bbg});
        put(w, row, cols - 1, display::Cell{']', bfg, bbg});
      }
      break;
    }
    case Kind::Radio:
    case Kind::CheckBox: {
      fill(w, 0, 0, rows, cols, display::Cell{' ', fg, bg});
      bool radio = w->kind == Kind::Radio;
      put(w, 0, 0, display::Cell{static_cast<std::uint8_t>(radio ? '(' : '['), fg, bg});
      std::uint8_t mark = d.checked ? (radio ? theme::kBullet : 'X') : ' ';
      put(w, 0, 1, display::Cell{mark, fg, bg});
      put(w, 0, 2, display::Cell{static_cast<std::uint8_t>(radio ? ')' : ']'), fg, bg});
      // Only the label shows the focus. It starts at column 4, after the three cells of the mark
      // and a blank.
      std::uint32_t lfg = focused ? theme::kSelectFg : fg, lbg = focused ? theme::kSelectBg : bg;
      put_label(w, 0, 4, w->text, lfg, lbg, !focused && enabled ? theme::kMnemonicFg : lfg, std::max(0, cols - 4));
      break;
    }
    default: break;
  }
}

// Replacing the text of an entry field puts the caret at the start, drops the selection and sets
// the changed flag, but sends no EN_CHANGE.
void set_window_text(Window *w, const std::string &text) {
  w->text = text;
  if (w->kind == Kind::Entry) {
    ControlData &d = *w->control;
    if (static_cast<int>(w->text.size()) > d.limit) w->text.resize(static_cast<size_t>(d.limit));
    d.caret = d.first = 0;
    d.select_all = false;
    d.changed = true;
    draw_control(w);
    place_cursor(w);
  } else if (w->control) {
    draw_control(w);
  } else if (w->kind == Kind::Frame) {
    draw_frame(w);
  }
}

MRESULT control_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *w = find(hwnd);
  // Covers messages that arrive before make_control has attached the ControlData.
  if (!w || !w->control) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  ControlData &d = *w->control;
  switch (msg) {
    case WM_CHAR: {
      USHORT fs = SHORT1FROMMP(mp1), chr = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
      // Key releases are used up here, so each key acts once, when pressed.
      if (fs & KC_KEYUP) return MRFROMLONG(TRUE);
      if (w->kind == Kind::Entry && entry_key(w, fs, chr, vk)) return MRFROMLONG(TRUE);
      bool space = (fs & KC_VIRTUALKEY) ? vk == VK_SPACE : chr == ' ';
      if (space && !(fs & (KC_CTRL | KC_ALT)) &&
          (w->kind == Kind::PushButton || w->kind == Kind::Radio || w->kind == Kind::CheckBox)) {
        click_control(w, false);
        return MRFROMLONG(TRUE);
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1DOWN: {
      if (!focusable(w)) return nullptr;
      set_focus(hwnd);
      // Focus handlers may have destroyed the control, which would leave both w and d dangling;
      // the code below reaches the data through the new w.
      w = find(hwnd);
      if (!w) return nullptr;
      if (w->kind == Kind::Entry) {
        int col = SHORT1FROMMP(mp1) / kCellW;
        w->control->select_all = false;
        // The clicked column counts from the first character shown; scroll_to_caret pulls a click
        // behind the text back to its end.
        w->control->caret = w->control->first + col;
        scroll_to_caret(w);
        draw_control(w);
        place_cursor(w);
      } else {
        click_control(w, true);
      }
      return nullptr;
    }
    case WM_SETFOCUS: {
      bool gaining = LONGFROMMP(mp2) != 0;
      if (w->kind == Kind::Entry) {
        if (gaining) {
          scroll_to_caret(w);
          place_cursor(w);
        } else {
          d.select_all = false;
          // Has no effect if another window has taken over the cursor by now.
          WinDestroyCursor(hwnd);
        }
        notify(w, gaining ? EN_SETFOCUS : EN_KILLFOCUS);
      }
      // The owner's handler for the notification may have destroyed the control.
      w = find(hwnd);
      if (!w) return nullptr;
      draw_control(w);
      redraw_buttons(dialog_of(w));
      return nullptr;
    }
    case BM_QUERYCHECK: return MRFROMLONG(d.checked ? 1 : 0);
    // Returns the previous state. It neither clears other radio buttons of the group nor notifies
    // the owner.
    case BM_SETCHECK: {
      ULONG old = d.checked ? 1 : 0;
      d.checked = SHORT1FROMMP(mp1) != 0;
      draw_control(w);
      return MRFROMLONG(old);
    }
    // The index counts only the radio buttons of the group, from 0, so other controls among them
    // do not shift it; -1 means none is checked.
    case BM_QUERYCHECKINDEX: {
      LONG i = 0;
      for (HWND k : group_of(w)) {
        Window *c = find(k);
        if (c && c->kind == Kind::Radio) {
          if (c->control->checked) return MRFROMLONG(i);
          ++i;
        }
      }
      return MRFROMLONG(-1);
    }
    case BM_CLICK: click_control(w, false); return nullptr;
    case BM_SETDEFAULT:
      d.is_default = SHORT1FROMMP(mp1) != 0;
      draw_control(w);
      return MRFROMLONG(TRUE);
    case EM_SETTEXTLIMIT: {
      int limit = SHORT1FROMMP(mp1);
      d.limit = std::max(0, limit);
      // A lower limit cuts the existing text at once, and the caret then has to be brought back
      // inside it.
      if (static_cast<int>(w->text.size()) > d.limit) {
        w->text.resize(static_cast<size_t>(d.limit));
        scroll_to_caret(w);
        draw_control(w);
      }
      return MRFROMLONG(TRUE);
    }
    // Reading the flag clears it, so the next query reports only later changes.
    case EM_QUERYCHANGED: {
      bool c = d.changed;
      d.changed = false;
      return MRFROMLONG(c ? TRUE : FALSE);
    }
    case EM_SETSEL: {
      int start = SHORT1FROMMP(mp1), end = SHORT2FROMMP(mp1);
      int len = static_cast<int>(w->text.size());
      // Only the whole text can be selected. For "abcd", 0 to 4 selects it, while 1 to 3 just puts
      // the caret at 1.
      d.select_all = start == 0 && end >= len && len > 0;
      d.caret = std::min(start, len);
      scroll_to_caret(w);
      draw_control(w);
      place_cursor(w);
      return MRFROMLONG(TRUE);
    }
    case EM_QUERYSEL: return d.select_all ? MRFROM2SHORT(0, w->text.size()) : MRFROM2SHORT(d.caret, d.caret);
    case EM_CLEAR:
      if (d.select_all && !d.read_only) {
        w->text.clear();
        d.caret = 0;
        d.select_all = false;
        text_changed(w);
      }
      return MRFROMLONG(TRUE);
    case EM_SETREADONLY: d.read_only = SHORT1FROMMP(mp1) != 0; return MRFROMLONG(TRUE);
    case EM_QUERYREADONLY: return MRFROMLONG(d.read_only ? TRUE : FALSE);
    case EM_SETINSERTMODE: {
      bool old = d.insert;
      d.insert = SHORT1FROMMP(mp1) != 0;
      return MRFROMLONG(old ? TRUE : FALSE);
    }
    case EM_QUERYFIRSTCHAR: return MRFROMLONG(d.first);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace kv::win
