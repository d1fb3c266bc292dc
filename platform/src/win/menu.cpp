// Menu mode: the action bar with a selected entry, its pull-down (a window
// of its own above everything, so that what it covers shows again when it
// closes), keyboard and mouse navigation, and the commands it sends.
#include <algorithm>
#include <cctype>

#include "win/frame.h"
#include "win/theme.h"

namespace kv::win {

namespace {

// State of the one menu that can be active. The frame and pull-down are kept as handles and looked
// up on use, since either window may have gone. item is an index into items, so close_popup resets
// both together.
struct MenuMode {
  bool active = false;
  HWND frame = 0;
  int bar = -1;         // selected action-bar entry; -1 with the system menu
  bool system = false;  // the system menu's pull-down is the open one
  HWND popup = 0;       // the open pull-down
  int item = -1;        // selected pull-down item
  bool mouse = false;
  std::vector<kv::res::MenuItem> items;  // of the open pull-down
};

MenuMode g_menu;

// The tilde marks the mnemonic letter and the tab separates the label from the accelerator text.
// Disabled entries are drawn but skipped by the selection.
const kv::res::MenuItem kSystemItems[] = {
    {kv::res::kItem, SC_RESTORE, "~Restore\tAlt+F5"},
    {kv::res::kItem, SC_MOVE, "~Move\tAlt+F7", MIA_DISABLED},
    {kv::res::kItem, SC_SIZE, "~Size\tAlt+F8", MIA_DISABLED},
    {kv::res::kItem, SC_MINIMIZE, "Mi~nimize\tAlt+F9"},
    {kv::res::kItem, SC_MAXIMIZE, "Ma~ximize\tAlt+F10"},
    {kv::res::kSeparator},
    {kv::res::kItem, SC_CLOSE, "~Close\tAlt+F4"},
};

// Null means the frame has gone or has no frame data; the key and click handlers then end menu
// mode.
Window *menu_frame() {
  Window *f = find(g_menu.frame);
  return f && f->frame ? f : nullptr;
}

bool selectable(const kv::res::MenuItem &it) { return it.kind == kv::res::kItem && !(it.attributes & MIA_DISABLED); }

// "~Close\tAlt+F4" gives "~Close" and "Alt+F4". Null text gives two empty strings.
std::pair<std::string, std::string> split_label(const char *text) {
  std::string t = text ? text : "";
  auto tab = t.find('\t');
  if (tab == std::string::npos) return {t, ""};
  return {t.substr(0, tab), t.substr(tab + 1)};
}

void draw_popup() {
  Window *p = find(g_menu.popup);
  if (!p) return;
  int rows = rows_of(p), cols = cols_of(p);
  fill(p, 0, 0, rows, cols, display::Cell{' ', theme::kMenuFg, theme::kMenuBg});
  draw_box(p, 0, 0, rows, cols, theme::kMenuFg, theme::kMenuBg);
  for (size_t i = 0; i < g_menu.items.size(); ++i) {
    const kv::res::MenuItem &it = g_menu.items[i];
    // Row 0 is the top border, so item i is on row i + 1; handle_menu_click reverses this.
    int row = static_cast<int>(i) + 1;
    if (it.kind == kv::res::kSeparator) {
      fill(p, row, 1, 1, cols - 2, display::Cell{theme::kH, theme::kMenuFg, theme::kMenuBg});
      put(p, row, 0, display::Cell{theme::kTeeL, theme::kMenuFg, theme::kMenuBg});
      put(p, row, cols - 1, display::Cell{theme::kTeeR, theme::kMenuFg, theme::kMenuBg});
      continue;
    }
    bool sel = static_cast<int>(i) == g_menu.item;
    bool disabled = (it.attributes & MIA_DISABLED) != 0;
    std::uint32_t fg = sel ? theme::kSelectFg : disabled ? theme::kDisabledFg : theme::kMenuFg;
    std::uint32_t bg = sel ? theme::kSelectBg : theme::kMenuBg;
    fill(p, row, 1, 1, cols - 2, display::Cell{' ', fg, bg});
    auto [label, accel] = split_label(it.text);
    put_label(p, row, 2, label, fg, bg, sel || disabled ? fg : theme::kMnemonicFg);
    // Right-aligned, with one blank left before the border.
    put_text(p, row, cols - 2 - static_cast<int>(accel.size()), accel, fg, bg);
  }
}

// Leaves the bar selection alone, so the action bar can stay active without a pull-down. The
// system flag is cleared here, which matters to the order of calls in start_system_menu and
// open_bar_entry.
void close_popup() {
  if (g_menu.popup) destroy_window(g_menu.popup);
  g_menu.popup = 0;
  g_menu.item = -1;
  g_menu.items.clear();
  g_menu.system = false;
}

// Selects the next selectable item after the selected one in direction
// dir, going round; with none selected, from the end it comes in at. The
// selection stays as it was when there is nothing to select.
void step_item(int dir) {
  int n = static_cast<int>(g_menu.items.size());
  if (n == 0) return;
  // With nothing selected the start lies just outside the list: -1 going down, so the first try is
  // 0, or n going up, so the first try is n - 1.
  int i = g_menu.item < 0 ? (dir > 0 ? -1 : n) : g_menu.item;
  for (int step = 1; step <= n; ++step) {
    // The remainder of a negative number is negative in C++, hence the added n: with 7 items,
    // going up from 0 gives -1, then 6.
    int k = ((i + dir * step) % n + n) % n;
    if (selectable(g_menu.items[static_cast<size_t>(k)])) {
      g_menu.item = k;
      return;
    }
  }
}

// The first selectable item from the top (dir 1) or the bottom (dir -1).
void first_item(int dir) {
  g_menu.item = -1;
  step_item(dir);
}

void move_item(int dir) {
  step_item(dir);
  draw_popup();
}

// Replaces any open pull-down with one whose top left corner is at the given desktop cell, and
// selects its first selectable item. The items are copied, so the span need not outlive the call.
void open_popup(Window *f, std::span<const kv::res::MenuItem> items, int col, int row) {
  close_popup();
  g_menu.items.assign(items.begin(), items.end());
  int label_w = 0, accel_w = 0;
  for (const auto &it : g_menu.items) {
    auto [label, accel] = split_label(it.text);
    label_w = std::max(label_w, static_cast<int>(strip_mnemonic(label).size()));
    accel_w = std::max(accel_w, static_cast<int>(accel.size()));
  }
  // The 4 covers two borders and a blank inside each, the 3 is the gap before the accelerators.
  // Labels 8 wide with accelerators 7 wide need 8 + 10 + 4 = 22 columns.
  int cols = label_w + (accel_w ? accel_w + 3 : 0) + 4;
  int rows = static_cast<int>(g_menu.items.size()) + 2;
  cols = std::min(cols, display::kColumns);
  rows = std::min(rows, display::kRows);
  // Moves the pull-down left or up when it would run off the screen. The sizes were capped just
  // before, so the upper bounds cannot be negative, as std::clamp requires.
  col = std::clamp(col, 0, display::kColumns - cols);
  row = std::clamp(row, 0, display::kRows - rows);
  // The frame is the owner but the desktop is the parent, so the pull-down may reach beyond the
  // frame. Window y counts from the bottom of the screen, hence the subtraction.
  Window *p = create_window(HWND_DESKTOP, f->handle, Kind::Popup, "#4", nullptr, WS_VISIBLE, col * kCellW,
                            kScreenCy - (row + rows) * kCellH, cols * kCellW, rows * kCellH, 0, "");
  if (!p) return;
  p->created = true;
  g_menu.popup = p->handle;
  first_item(1);
  draw_popup();
}

void open_bar_entry(Window *f, int index) {
  g_menu.bar = index;
  // Must come before the bar is drawn: it clears the system flag, and while that is set
  // menu_selected_entry answers -1 instead of the new index.
  close_popup();
  draw_action_bar(f);
  const BarEntry &e = f->frame->bar[static_cast<size_t>(index)];
  // An entry without a pull-down is only selected here; sending its command is left to the
  // callers.
  if (!e.submenu) return;
  CellRect fr = desktop_cells(f);
  FrameLayout l = frame_layout(f);
  open_popup(f, e.items, fr.col + e.col, fr.row + l.menu_row + 1);
}

void end_menu() {
  // The frame is looked up before the state is reset, and its bar is drawn afterwards, when
  // menu_selected_entry reports no selection.
  Window *f = menu_frame();
  close_popup();
  g_menu = MenuMode{};
  if (f) draw_action_bar(f);
}

void choose(USHORT id, bool system, bool mouse) {
  // end_menu wipes g_menu, so the handle is saved first. The command is posted only after menu
  // mode is over, and only if the frame still exists.
  HWND frame = g_menu.frame;
  end_menu();
  if (!find(frame)) return;
  post(frame, system ? WM_SYSCOMMAND : WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, mouse ? TRUE : FALSE));
}

void choose_item(int index, bool mouse) {
  // Also turns away clicks on the pull-down's top and bottom borders, which arrive as -1 and as
  // the item count.
  if (index < 0 || index >= static_cast<int>(g_menu.items.size())) return;
  const kv::res::MenuItem &it = g_menu.items[static_cast<size_t>(index)];
  if (!selectable(it)) return;
  // The id and the flag are passed by value because choose clears the item list that "it" refers
  // to.
  choose(it.id, g_menu.system, mouse);
}

void step_bar(Window *f, int dir) {
  int n = static_cast<int>(f->frame->bar.size());
  if (n == 0) return;
  // An open pull-down follows the selection along the bar. Landing on an entry without one closes
  // it, and further steps then only move the selection.
  bool was_open = g_menu.popup != 0;
  // Wraps at both ends: with 4 entries, going right from 3 gives 0 and going left from 0 gives 3.
  int i = g_menu.bar < 0 ? (dir > 0 ? 0 : n - 1) : ((g_menu.bar + dir) % n + n) % n;
  if (was_open) open_bar_entry(f, i);
  else {
    g_menu.bar = i;
    draw_action_bar(f);
  }
}

}  // namespace

bool menu_active() { return g_menu.active; }

void cancel_menu() {
  if (g_menu.active) end_menu();
}

int menu_selected_entry(Window *f) {
  return g_menu.active && f && f->handle == g_menu.frame && !g_menu.system ? g_menu.bar : -1;
}

// Ends any menu already active, even if the new one cannot start because the frame has no bar
// entries. With open set, an entry that has no pull-down sends its command at once and menu mode
// is over again on return.
void start_menu(Window *f, int bar_index, bool open, bool mouse) {
  if (g_menu.active) end_menu();
  if (!f || !f->frame || f->frame->bar.empty()) return;
  g_menu.active = true;
  g_menu.frame = f->handle;
  g_menu.mouse = mouse;
  // The check for an empty bar above keeps the upper bound from falling to -1.
  bar_index = std::clamp(bar_index, 0, static_cast<int>(f->frame->bar.size()) - 1);
  if (open && f->frame->bar[static_cast<size_t>(bar_index)].submenu) {
    open_bar_entry(f, bar_index);
  } else if (open) {
    g_menu.bar = bar_index;
    choose(f->frame->bar[static_cast<size_t>(bar_index)].id, false, mouse);
  } else {
    g_menu.bar = bar_index;
    draw_action_bar(f);
  }
}

void start_system_menu(Window *f, bool mouse) {
  if (g_menu.active) end_menu();
  if (!f || !f->frame) return;
  g_menu.active = true;
  g_menu.frame = f->handle;
  g_menu.mouse = mouse;
  g_menu.bar = -1;
  draw_action_bar(f);
  CellRect fr = desktop_cells(f);
  FrameLayout l = frame_layout(f);
  open_popup(f, kSystemItems, fr.col + l.border, fr.row + l.title_row + 1);
  // Set only now because open_popup starts by calling close_popup, which clears the flag. Without
  // it choose_item would send WM_COMMAND instead of WM_SYSCOMMAND.
  g_menu.system = true;
  draw_popup();
}

// False is returned only when the menu's frame has gone; otherwise the key is used up, even if it
// does nothing.
bool handle_menu_key(const display::InputEvent &ev) {
  Window *f = menu_frame();
  if (!f) {
    end_menu();
    return false;
  }
  using display::Key;
  bool open = g_menu.popup != 0;
  switch (ev.key) {
    case Key::Esc:
      // From a bar pull-down Esc goes back to the bar; from the system menu or the bare bar it
      // leaves menu mode.
      if (open && !g_menu.system) {
        close_popup();
        draw_action_bar(f);
      } else {
        end_menu();
      }
      return true;
    case Key::F10:
    case Key::Alt: end_menu(); return true;
    case Key::Left:
    case Key::Right: {
      int dir = ev.key == Key::Right ? 1 : -1;
      // Right goes from the system menu to the first bar entry, Left to the last.
      if (g_menu.system) {
        close_popup();
        if (f->frame->bar.empty()) {
          end_menu();
          return true;
        }
        open_bar_entry(f, dir > 0 ? 0 : static_cast<int>(f->frame->bar.size()) - 1);
        return true;
      }
      step_bar(f, dir);
      return true;
    }
    case Key::Down:
      if (open) move_item(1);
      else if (g_menu.bar >= 0) open_bar_entry(f, g_menu.bar);
      return true;
    case Key::Up:
      if (open) move_item(-1);
      else if (g_menu.bar >= 0) {
        open_bar_entry(f, g_menu.bar);
        // Opening selects the topmost item, but Up should come in at the bottom, so the selection
        // is redone. An entry without a pull-down leaves popup at 0.
        if (g_menu.popup) {
          first_item(-1);
          draw_popup();
        }
      }
      return true;
    case Key::Enter:
      if (open) choose_item(g_menu.item, false);
      else if (g_menu.bar >= 0) {
        const BarEntry &e = f->frame->bar[static_cast<size_t>(g_menu.bar)];
        if (e.submenu) open_bar_entry(f, g_menu.bar);
        else choose(e.id, false, false);
      }
      return true;
    case Key::None: {
      int ch = std::tolower(ev.ch);
      if (!ch) return true;
      // While a pull-down is open its letters alone are searched, so a bar mnemonic has no effect
      // until it is closed.
      if (open) {
        for (size_t i = 0; i < g_menu.items.size(); ++i) {
          const auto &it = g_menu.items[i];
          if (selectable(it) && bar_mnemonic(split_label(it.text).first) == ch) {
            choose_item(static_cast<int>(i), false);
            // The loop must stop here, since choosing an item empties the list it runs over.
            return true;
          }
        }
        return true;
      }
      for (size_t i = 0; i < f->frame->bar.size(); ++i) {
        if (bar_mnemonic(f->frame->bar[i].text) == ch) {
          const BarEntry &e = f->frame->bar[i];
          if (e.submenu) open_bar_entry(f, static_cast<int>(i));
          else choose(e.id, false, false);
          return true;
        }
      }
      return true;
    }
    default: return true;
  }
}

bool handle_menu_click(const display::InputEvent &ev) {
  Window *f = menu_frame();
  if (!f) {
    end_menu();
    return false;
  }
  if (Window *p = find(g_menu.popup)) {
    CellRect r = desktop_cells(p);
    if (r.contains(ev.row, ev.col)) {
      int index = ev.row - r.row - 1;
      // Other buttons, and clicks on a separator, a disabled item or the border, leave the
      // pull-down open.
      if (ev.button == 1) choose_item(index, true);
      return true;
    }
  }
  CellRect fr = desktop_cells(f);
  FrameLayout l = frame_layout(f);
  if (ev.button == 1 && ev.row == fr.row + l.menu_row) {
    int c = ev.col - fr.col;
    for (size_t i = 0; i < f->frame->bar.size(); ++i) {
      const BarEntry &e = f->frame->bar[i];
      if (c >= e.col && c < e.col + e.width) {
        // A second click on the entry whose pull-down is open closes the menu.
        if (static_cast<int>(i) == g_menu.bar && g_menu.popup && !g_menu.system) end_menu();
        else if (e.submenu) open_bar_entry(f, static_cast<int>(i));
        else choose(e.id, false, true);
        return true;
      }
    }
  }
  // A click anywhere else closes the menu and is used up, so it does not also act on the window
  // under it.
  end_menu();
  return true;
}

// Serves the menu window of a frame: its parent supplies the bar entries. The first short of mp1
// tells whether the first entry's pull-down opens at once.
MRESULT menu_window_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *w = find(hwnd);
  Window *f = w ? find(w->parent) : nullptr;
  switch (msg) {
    case MM_STARTMENUMODE:
      if (f && f->frame) start_menu(f, 0, SHORT1FROMMP(mp1) != 0, false);
      return MRFROMLONG(TRUE);
    case MM_ENDMENUMODE: cancel_menu(); return MRFROMLONG(TRUE);
    case MM_QUERYITEMCOUNT: return MRFROMLONG(f && f->frame ? f->frame->bar.size() : 0);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace kv::win
