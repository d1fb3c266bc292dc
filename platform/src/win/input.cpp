/*
 * Takes one display event at a time and turns it into posted messages or direct calls on the menu
 * and frame code. A key is normalised, translated into flags, character, virtual key and scan
 * code, then offered to an active menu, next to the top-level frame, and last posted to the focus
 * window. A click is hit-tested from the topmost window down, may change stacking order and focus,
 * and ends in the frame code or as button messages. Both paths rely on the shared System state and
 * on child lists that run from bottom to top.
 */
#include "win/input.h"

#include "win/frame.h"
#include "win/system.h"

namespace kv::win {

namespace {

using display::Key;

struct VirtualKey {
  Key key;
  USHORT vk;
  UCHAR scan;
  USHORT chr;  // the character it also types, 0 for none
};

// translate_key takes the first row whose key matches. Tab and BackTab share scan code 15 because
// they are one physical key.
constexpr VirtualKey kVirtualKeys[] = {
    {Key::F1, VK_F1, 59, 0},
    {Key::F2, VK_F2, 60, 0},
    {Key::F3, VK_F3, 61, 0},
    {Key::F4, VK_F4, 62, 0},
    {Key::F5, VK_F5, 63, 0},
    {Key::F6, VK_F6, 64, 0},
    {Key::F7, VK_F7, 65, 0},
    {Key::F8, VK_F8, 66, 0},
    {Key::F9, VK_F9, 67, 0},
    {Key::F10, VK_F10, 68, 0},
    {Key::F11, VK_F11, 87, 0},
    {Key::F12, VK_F12, 88, 0},
    {Key::Up, VK_UP, 72, 0},
    {Key::Down, VK_DOWN, 80, 0},
    {Key::Left, VK_LEFT, 75, 0},
    {Key::Right, VK_RIGHT, 77, 0},
    {Key::PageUp, VK_PAGEUP, 73, 0},
    {Key::PageDown, VK_PAGEDOWN, 81, 0},
    {Key::Home, VK_HOME, 71, 0},
    {Key::End, VK_END, 79, 0},
    {Key::Insert, VK_INSERT, 82, 0},
    {Key::Delete, VK_DELETE, 83, 0},
    {Key::Tab, VK_TAB, 15, '\t'},
    {Key::BackTab, VK_BACKTAB, 15, 0},
    {Key::Enter, VK_NEWLINE, 28, '\r'},
    {Key::Esc, VK_ESC, 1, 0x1B},
    {Key::Backspace, VK_BACKSPACE, 14, 8},
    {Key::Space, VK_SPACE, 57, ' '},
    {Key::PrintScreen, VK_PRINTSCRN, 55, 0},
    {Key::Pause, VK_PAUSE, 69, 0},
    {Key::ScrollLock, VK_SCRLLOCK, 70, 0},
    {Key::NumLock, VK_NUMLOCK, 69, 0},
    {Key::Break, VK_BREAK, 70, 0},
    {Key::SysRq, VK_SYSRQ, 84, 0},
    {Key::Shift, VK_SHIFT, 42, 0},
    {Key::Ctrl, VK_CTRL, 29, 0},
    {Key::Alt, VK_ALT, 56, 0},
};

// A character event that is really a key: control characters and blanks.
display::InputEvent normalise(display::InputEvent ev) {
  if (ev.kind != display::InputEvent::Kind::Key || ev.key != Key::None) return ev;
  unsigned char c = ev.ch;
  switch (c) {
    case '\r':
    case '\n': ev.key = Key::Enter; break;
    // Covers a tab that arrives as a character; translate_key does the same for one that arrives
    // as Key::Tab.
    case '\t': ev.key = (ev.mods & display::kShift) ? Key::BackTab : Key::Tab; break;
    case 8:
    case 0x7F: ev.key = Key::Backspace; break;
    case 0x1B: ev.key = Key::Esc; break;
    case ' ': ev.key = Key::Space; break;
    default:
      // Codes 8, 9, 10 and 13 were taken by the cases above, so they stay Backspace, Tab and
      // Enter. Code 3 becomes 'a' + 3 - 1 = 'c' with kCtrl set.
      if (c >= 1 && c <= 26) {  // Ctrl+letter as a control code
        ev.ch = static_cast<std::uint8_t>('a' + c - 1);
        ev.mods |= display::kCtrl;
      }
      break;
  }
  return ev;
}

USHORT mod_flags(unsigned mods) {
  USHORT fs = 0;
  if (mods & display::kShift) fs |= KC_SHIFT;
  if (mods & display::kCtrl) fs |= KC_CTRL;
  if (mods & display::kAlt) fs |= KC_ALT;
  return fs;
}

// Finds the deepest visible window at the cell by descending from w, trying later children first
// because they lie on top. When no child contains the cell the answer is w itself.
Window *window_at(Window *w, int row, int col) {
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    Window *k = find(*it);
    if (!k || !(k->style & WS_VISIBLE)) continue;
    if (desktop_cells(k).contains(row, col)) return window_at(k, row, col);
  }
  return w;
}

Window *top_level_at(int row, int col) {
  Window *d = desktop();
  for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) {
    Window *k = find(*it);
    if (!k || !(k->style & WS_VISIBLE)) continue;
    // A minimised frame takes up only its icon cells, so a click on its former area goes on to the
    // windows below.
    if (k->kind == Kind::Frame && k->frame && frame_minimized(k)) {
      if (frame_icon_cells(k).contains(row, col)) return k;
      continue;
    }
    if (desktop_cells(k).contains(row, col)) return k;
  }
  return nullptr;
}

void route_key(const display::InputEvent &raw) {
  display::InputEvent ev = normalise(raw);
  KeyCode k = translate_key(ev);
  // An active menu uses up the key whatever handle_menu_key returns.
  if (menu_active()) {
    handle_menu_key(ev);
    return;
  }
  System &s = sys();
  Window *target = find(s.focus);
  if (!target) target = active_frame();
  if (!target) return;
  Window *top = top_level(target);
  // The frame sees the key before the focus window does, and a true result from frame_key ends the
  // routing. Dialogs skip this step.
  if (top && top->kind == Kind::Frame && top->frame && !top->dialog && is_enabled(top)) {
    if (frame_key(top, ev, k.fs, k.chr, k.vk)) return;
  }
  if (!is_enabled(target)) return;
  post(target->handle, WM_CHAR, MPFROMSH2CH(k.fs, 1, k.scan), MPFROM2SHORT(k.chr, k.vk));
}

void route_click(const display::InputEvent &ev) {
  if (menu_active() && handle_menu_click(ev)) return;
  Window *top = top_level_at(ev.row, ev.col);
  if (!top) return;
  System &s = sys();
  // Only the most recently opened modal window takes clicks, so nested boxes are answered from the
  // top down.
  if (!s.modal.empty() && top->handle != s.modal.back()) return;  // a modal window is up
  if (top->kind == Kind::Frame && top->frame && frame_minimized(top)) {
    if (ev.button == 1) frame_restore(top);
    return;
  }
  if (!is_enabled(top)) return;
  if (desktop()->children.back() != top->handle) bring_to_top(top);
  // Focus already inside the clicked top-level window stays where it is.
  if (!s.focus || !is_ancestor(top->handle, s.focus)) set_focus(top->handle);
  Window *target = window_at(top, ev.row, ev.col);
  if (!target) return;
  // In an ordinary frame, a click outside the client window belongs to the frame itself and is not
  // posted.
  if (top->kind == Kind::Frame && top->frame && !top->dialog) {
    Window *client = find(frame_client(top));
    if (!client || !is_ancestor(client->handle, target->handle)) {
      if (ev.button == 1) frame_click(top, ev.row, ev.col);
      return;
    }
  }
  if (!is_enabled(target)) return;
  CellRect r = desktop_cells(target);
  // Gives the centre of the cell in window pixels, with y counted from the bottom. In a window 5
  // rows high, a click on its row 2 has (5 - 1 - 2) = 2 rows below it.
  LONG x = (ev.col - r.col) * kCellW + kCellW / 2;
  LONG y = (r.rows - 1 - (ev.row - r.row)) * kCellH + kCellH / 2;
  ULONG down = ev.button == 2 ? WM_BUTTON2DOWN : ev.button == 3 ? WM_BUTTON3DOWN : WM_BUTTON1DOWN;
  MPARAM pt = MPFROM2SHORT(x, y);
  post(target->handle, WM_MOUSEMOVE, pt, MPFROM2SHORT(0, 0));
  post(target->handle, down, pt, MPFROM2SHORT(0, 0));
  // Each button's up message is numbered one above its down message, so one click event yields a
  // full press and release.
  post(target->handle, down + 1, pt, MPFROM2SHORT(0, 0));
}

}  // namespace

KeyCode translate_key(const display::InputEvent &ev) {
  KeyCode k;
  k.fs = mod_flags(ev.mods);
  if (ev.key == Key::None) {
    k.chr = ev.ch;
    // With Ctrl or Alt held the character is still filled in, but KC_CHAR is left off.
    if (!(ev.mods & (display::kCtrl | display::kAlt))) k.fs |= KC_CHAR;
    return k;
  }
  // Shift+Tab is the back-tab key.
  Key key = ev.key == Key::Tab && (ev.mods & display::kShift) ? Key::BackTab : ev.key;
  for (const VirtualKey &v : kVirtualKeys) {
    if (v.key != key) continue;
    k.vk = v.vk;
    k.scan = v.scan;
    k.fs |= KC_VIRTUALKEY | KC_SCANCODE;
    if (v.chr && !(ev.mods & (display::kCtrl | display::kAlt))) {
      k.chr = v.chr;
      k.fs |= KC_CHAR;
    }
    if (v.key == Key::Shift || v.key == Key::Ctrl || v.key == Key::Alt) k.fs |= KC_LONEKEY;
    // A key without a table row leaves the loop with only the modifier flags set.
    break;
  }
  return k;
}

void handle_input(const display::InputEvent &ev) {
  switch (ev.kind) {
    case display::InputEvent::Kind::Key: route_key(ev); break;
    case display::InputEvent::Kind::Mouse: route_click(ev); break;
    case display::InputEvent::Kind::Resize: break;
    case display::InputEvent::Kind::Quit: {
      System &s = sys();
      if (menu_active()) cancel_menu();
      if (!s.quitting) {
        s.quitting = true;
        post(0, WM_QUIT, nullptr, nullptr);
      } else {
        // A further quit request is posted only if no WM_QUIT is still waiting, so repeated
        // requests do not pile up, yet a program that has already taken the first one is asked
        // again.
        bool queued = false;
        for (const QMSG &q : s.queue) queued |= q.msg == WM_QUIT;
        if (!queued) post(0, WM_QUIT, nullptr, nullptr);
      }
      break;
    }
  }
}

}  // namespace kv::win
