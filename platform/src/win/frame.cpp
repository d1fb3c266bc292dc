/*
 * Creates, places, draws and operates frame windows in whole character cells. make_frame attaches
 * the FrameData that the other functions work on, and frame_layout derives the rows from its flags
 * and state, so that placing, drawing and mouse clicks agree. Key presses and title bar buttons
 * mostly become posted commands, which frame_proc carries out or passes to the client. The action
 * bar must be drawn before it can be clicked, because drawing records where its entries lie.
 * Sending a message can destroy a frame, so code that goes on afterwards finds it again by its
 * handle.
 */
#include "win/frame.h"

#include <algorithm>
#include <cctype>

#include "win/theme.h"

namespace kv::win {

namespace {

// Width of the system menu box and of each title bar button. The symbol sits in the middle cell,
// but a click on any of the three counts.
constexpr int kButtonCells = 3;

// With several flags combined, one of them is enough. The window must have its FrameData.
bool has(Window *f, ULONG flag) { return (f->frame->fcf & flag) != 0; }

// Takes rows counted from the top of the frame, while window positions count from the bottom. In a
// frame of 20 rows, one row at row 1 lands 20 - 1 - 1 = 18 rows up.
void place_child(Window *f, Window *child, int row, int col, int rows, int cols) {
  int frows = rows_of(f);
  set_position(child, col * kCellW, (frows - row - rows) * kCellH, cols * kCellW, rows * kCellH);
}

// Turns the flat item list into bar entries. Once a submenu has appeared, the plain items after it
// belong to it until the next submenu, so direct commands on the bar can come only before the
// first submenu.
void build_bar(FrameData &fd, const kv::res::Menu *menu) {
  if (!menu) return;
  for (const kv::res::MenuItem &it : menu->items) {
    if (it.kind == kv::res::kSubmenu || fd.bar.empty() || !fd.bar.back().submenu) {
      // A separator has no meaning on the bar itself, only inside a pull-down.
      if (it.kind == kv::res::kSeparator) continue;
      BarEntry e;
      e.id = it.id;
      e.text = it.text ? it.text : "";
      e.submenu = it.kind == kv::res::kSubmenu;
      fd.bar.push_back(std::move(e));
    } else {
      fd.bar.back().items.push_back(it);
    }
  }
}

MRESULT frame_control_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Controls are made with no size; layout_frame places them by their id. Only the menu has a kind
// and a procedure of its own.
void add_control(Window *f, ULONG id, const char *cls) {
  Window *c = create_window(f->handle, f->handle, id == FID_MENU ? Kind::Menu : Kind::FrameControl, cls,
                            id == FID_MENU ? menu_window_proc : frame_control_proc, WS_VISIBLE, 0, 0, 0, 0, id, "");
  if (c) c->created = true;
}

// Sends WM_SIZE only for a real change, with the old size in mp1 and the new one in mp2. The
// client may do anything in response, including destroying the frame.
void size_changed(Window *f, LONG old_cx, LONG old_cy) {
  Window *client = find(frame_client(f));
  if (!client) return;
  if (client->cx != old_cx || client->cy != old_cy) {
    send(client->handle, WM_SIZE, MPFROM2SHORT(old_cx, old_cy), MPFROM2SHORT(client->cx, client->cy));
  }
}

}  // namespace

// "~File" gives 'f'. A text without '~', or with its first '~' at the very end, gives 0.
int bar_mnemonic(const std::string &text) {
  auto p = text.find('~');
  if (p == std::string::npos || p + 1 >= text.size()) return 0;
  // The cast is needed because std::tolower is undefined for negative values, which a plain char
  // above 127 can have.
  return std::tolower(static_cast<unsigned char>(text[p + 1]));
}

// Drops every '~', just as put_label does, so the length of the result equals the number of cells
// an unlimited put_label draws.
std::string strip_mnemonic(const std::string &text) {
  std::string out;
  for (char c : text)
    if (c != '~') out += c;
  return out;
}

int put_label(Window *w, int row, int col, const std::string &text, std::uint32_t fg, std::uint32_t bg,
              std::uint32_t mnemonic_fg, int max_cols) {
  DrawTarget t = target_of(w);
  bool mark = false;
  int n = 0;
  for (char ch : text) {
    if (ch == '~') {
      mark = true;
      continue;
    }
    // Checked before drawing and counted in drawn cells, so a '~' takes up none of the limit.
    if (max_cols >= 0 && n >= max_cols) break;
    t.put(row, col + n++, display::Cell{static_cast<std::uint8_t>(ch), mark ? mnemonic_fg : fg, bg});
    // The mark colours one character only.
    mark = false;
  }
  return n;
}

// The frame starts without a size and hidden, whatever the style says. The caller must give it a
// position, lay it out and show it. The same resources id finds both the menu and the
// accelerators.
Window *make_frame(HWND parent, HWND owner, ULONG style, ULONG fcf, const std::string &title, ULONG id,
                   ULONG resources) {
  Window *f = create_window(parent, owner, Kind::Frame, "#1", frame_proc, style & ~WS_VISIBLE, 0, 0, 0, 0, id, title);
  if (!f) return nullptr;
  // Messages that arrive during create_window find no FrameData yet, and frame_proc hands those to
  // WinDefWindowProc.
  f->frame = std::make_unique<FrameData>();
  f->frame->fcf = fcf;
  if (fcf & FCF_MENU) build_bar(*f->frame, kv::res::find_menu(resources));
  if (fcf & FCF_ACCELTABLE) f->frame->accel = kv::res::find_accelerators(resources);
  if (fcf & FCF_TITLEBAR) add_control(f, FID_TITLEBAR, "#9");
  if (fcf & FCF_SYSMENU) add_control(f, FID_SYSMENU, "#4");
  // Both buttons share one control, whose width layout_frame works out from the flags.
  if (fcf & (FCF_MINBUTTON | FCF_MAXBUTTON)) add_control(f, FID_MINMAX, "#4");
  if (fcf & FCF_MENU) add_control(f, FID_MENU, "#4");
  f->created = true;
  return f;
}

// The stored client is used while it exists; otherwise a child with the id FID_CLIENT is looked
// for. Returns 0 for no frame or no client.
HWND frame_client(Window *f) {
  if (!f) return 0;
  if (f->frame && f->frame->client && find(f->frame->client)) return f->frame->client;
  for (HWND k : f->children)
    if (Window *c = find(k); c && c->id == FID_CLIENT) return k;
  return 0;
}

bool frame_minimized(Window *f) { return f && f->frame && f->frame->state == FrameState::Minimized; }

// A window that is itself a frame is its own answer. The search upwards ends at the desktop.
Window *frame_of(Window *w) {
  for (; w && w->kind != Kind::Desktop; w = find(w->parent))
    if (w->kind == Kind::Frame) return w;
  return nullptr;
}

// Searches the desktop's children from the end of the list for a visible frame. Being minimised
// does not rule a frame out.
Window *active_frame() {
  Window *d = desktop();
  for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) {
    Window *k = find(*it);
    if (k && k->kind == Kind::Frame && (k->style & WS_VISIBLE)) return k;
  }
  return nullptr;
}

// Rows count from the top and an absent one stays -1. A bordered frame of 20 rows by 40 columns
// with title and menu gets title 1, menu 2 and a client from row 3 with 20 - 3 - 1 = 16 rows and
// 38 columns.
FrameLayout frame_layout(Window *f) {
  FrameLayout l;
  int rows = rows_of(f), cols = cols_of(f);
  bool bordered = has(f, FCF_SIZEBORDER | FCF_BORDER | FCF_DLGBORDER);
  // A maximised frame gives up its border, so the state has to be set before the layout is
  // computed.
  l.border = bordered && f->frame->state != FrameState::Maximized ? 1 : 0;
  int row = l.border;
  if (has(f, FCF_TITLEBAR)) l.title_row = row++;
  if (has(f, FCF_MENU)) l.menu_row = row++;
  l.client_row = row;
  l.client_col = l.border;
  // A frame too small for its parts gets an empty client, not a negative size.
  l.client_rows = std::max(0, rows - row - l.border);
  l.client_cols = std::max(0, cols - 2 * l.border);
  return l;
}

void layout_frame(Window *f) {
  FrameLayout l = frame_layout(f);
  int cols = cols_of(f);
  // A copy of the list is walked, so changes to the children meanwhile cannot upset the loop.
  for (HWND k : std::vector<HWND>(f->children)) {
    Window *c = find(k);
    if (!c) continue;
    switch (c->id) {
      case FID_TITLEBAR: place_child(f, c, l.title_row, l.border, 1, cols - 2 * l.border); break;
      case FID_SYSMENU: place_child(f, c, l.title_row, l.border, 1, kButtonCells); break;
      case FID_MINMAX: {
        int n = (has(f, FCF_MINBUTTON) ? 1 : 0) + (has(f, FCF_MAXBUTTON) ? 1 : 0);
        // The buttons end at the right border: with both of them, 40 columns and a border of 1,
        // they start at 40 - 1 - 6 = 33.
        place_child(f, c, l.title_row, cols - l.border - n * kButtonCells, 1, n * kButtonCells);
        break;
      }
      case FID_MENU: place_child(f, c, l.menu_row, l.border, 1, cols - 2 * l.border); break;
      default: break;
    }
  }
  Window *client = find(frame_client(f));
  if (client) {
    // The old size has to be read before placing the client, or size_changed would see no
    // difference.
    LONG ocx = client->cx, ocy = client->cy;
    place_child(f, client, l.client_row, l.client_col, l.client_rows, l.client_cols);
    if (client->cx != ocx || client->cy != ocy) invalidate(client);
    // Comes last because the client's answer to WM_SIZE may destroy the frame.
    size_changed(f, ocx, ocy);
  }
}

void draw_action_bar(Window *f) {
  FrameLayout l = frame_layout(f);
  if (l.menu_row < 0) return;
  int cols = cols_of(f);
  display::Cell blank{' ', theme::kMenuFg, theme::kMenuBg};
  fill(f, l.menu_row, l.border, 1, cols - 2 * l.border, blank);
  int col = l.border;
  int selected = menu_selected_entry(f);
  for (size_t i = 0; i < f->frame->bar.size(); ++i) {
    BarEntry &e = f->frame->bar[i];
    std::string label = strip_mnemonic(e.text);
    // frame_click relies on these two values to find the entry under the mouse, so they are set
    // anew at each drawing.
    e.col = col;
    // One blank on either side of the label: "~File" takes 4 + 2 = 6 cells.
    e.width = static_cast<int>(label.size()) + 2;
    bool sel = static_cast<int>(i) == selected;
    std::uint32_t fg = sel ? theme::kSelectFg : theme::kMenuFg, bg = sel ? theme::kSelectBg : theme::kMenuBg;
    put(f, l.menu_row, col, display::Cell{' ', fg, bg});
    // On the selected entry the mnemonic keeps the ordinary text colour. c ends up just past the
    // label, where the closing blank goes.
    int c = col + 1 + put_label(f, l.menu_row, col + 1, e.text, fg, bg, sel ? fg : theme::kMnemonicFg);
    put(f, l.menu_row, c, display::Cell{' ', fg, bg});
    col += e.width;
  }
}

void draw_frame(Window *f) {
  if (!f->frame) return;
  FrameLayout l = frame_layout(f);
  int rows = rows_of(f), cols = cols_of(f);
  bool is_dialog = f->dialog != nullptr;
  // Only a dialog gets its whole area filled here. It is done first so that the border and title
  // are drawn over it.
  if (is_dialog) fill(f, 0, 0, rows, cols, display::Cell{' ', theme::kDialogFg, theme::kDialogBg});
  if (l.border) draw_box(f, 0, 0, rows, cols, theme::kBorderFg, theme::kBorderBg);
  if (l.title_row >= 0) {
    int width = cols - 2 * l.border;
    // The window with the keyboard shows an active title bar.
    bool active = top_level(find(sys().focus)) == f;
    std::uint32_t tfg = active ? theme::kTitleFg : theme::kInactiveTitleFg;
    std::uint32_t tbg = active ? theme::kTitleBg : theme::kInactiveTitleBg;
    display::Cell tb{' ', tfg, tbg};
    fill(f, l.title_row, l.border, 1, width, tb);
    // left and right close in as buttons are drawn; what remains between them is the room for the
    // title.
    int left = l.border, right = cols - l.border;
    if (has(f, FCF_SYSMENU)) {
      put(f, l.title_row, left + 1, display::Cell{theme::kSysMenu, tfg, tbg});
      left += kButtonCells;
    }
    // The maximise button is the outermost, so it takes its cells first. frame_click repeats this
    // order and must be changed along with it.
    if (has(f, FCF_MAXBUTTON)) {
      right -= kButtonCells;
      unsigned char ch = f->frame->state == FrameState::Maximized ? theme::kRestore : theme::kMaximize;
      put(f, l.title_row, right + 1, display::Cell{ch, tfg, tbg});
    }
    if (has(f, FCF_MINBUTTON)) {
      right -= kButtonCells;
      put(f, l.title_row, right + 1, display::Cell{theme::kMinimize, tfg, tbg});
    }
    int room = right - left;
    std::string title = f->text;
    // A title that is too long is cut at the end, and with no room left it becomes empty.
    if (static_cast<int>(title.size()) > room) title.resize(static_cast<size_t>(std::max(0, room)));
    // Centred, with an odd spare cell going to the right: 20 cells of room and a title of 5 start
    // it 7 cells in.
    int start = left + (room - static_cast<int>(title.size())) / 2;
    put_text(f, l.title_row, start, title, tfg, tbg);
  }
  draw_action_bar(f);
}

// An icon is one row at the bottom of the display. At most 18 characters plus 2 make 20 cells, so
// slots 21 apart leave a gap of at least one column; slot 2 starts at column 1 + 42 = 43.
CellRect frame_icon_cells(Window *f) {
  CellRect r;
  std::string t = f->text.substr(0, 18);
  r.cols = static_cast<int>(t.size()) + 2;
  r.rows = 1;
  r.row = display::kRows - 1;
  r.col = 1 + f->frame->icon_slot * 21;
  return r;
}

void frame_shell_position(Window *f) {
  // The shell's default place: a client of 61 by 17 cells, near the top left.
  FrameLayout l = frame_layout(f);
  // The rows above the client plus the bottom border: with border, title and menu that is 3 + 1 =
  // 4, for a frame of 21 rows.
  int extra_rows = l.client_row + l.border;
  int rows = 17 + extra_rows, cols = 61 + 2 * l.border;
  int row = 2, col = 2;
  // The distance from the top has to be turned into one from the bottom, hence the subtraction
  // from kScreenCy.
  set_position(f, col * kCellW, kScreenCy - (row + rows) * kCellH, cols * kCellW, rows * kCellH);
}

void frame_maximize(Window *f) {
  FrameData &fd = *f->frame;
  if (fd.state == FrameState::Maximized) return;
  // The rectangle is taken before set_position below overwrites it, for frame_restore to use.
  if (fd.state == FrameState::Normal) {
    fd.rx = f->x, fd.ry = f->y, fd.rcx = f->cx, fd.rcy = f->cy;
    fd.has_normal = true;
  }
  bool was_min = fd.state == FrameState::Minimized;
  // Set before layout_frame, which leaves out the border for this state.
  fd.state = FrameState::Maximized;
  HWND h = f->handle;
  set_position(f, 0, 0, kScreenCx, kScreenCy);
  layout_frame(f);  // the client's WM_SIZE may do anything
  if (!(f = find(h))) return;
  bring_to_top(f);
  redraw(f);
  // A focus on one of the frame's children stays where it is, unless the frame was minimised. In
  // the other cases the frame asks for it.
  if (was_min || !sys().focus || !is_ancestor(f->handle, sys().focus) || sys().focus == f->handle) set_focus(f->handle);
}

void frame_restore(Window *f) {
  FrameData &fd = *f->frame;
  if (fd.state == FrameState::Normal) return;
  if (fd.state == FrameState::Minimized && fd.before_minimize == FrameState::Maximized) {
    fd.state = FrameState::Normal;
    frame_maximize(f);
    return;
  }
  // Set first, because frame_shell_position and layout_frame both count the border by the state.
  fd.state = FrameState::Normal;
  // With no rectangle stored, the frame goes to the shell's default place.
  if (fd.has_normal) set_position(f, fd.rx, fd.ry, fd.rcx, fd.rcy);
  else frame_shell_position(f);
  HWND h = f->handle;
  layout_frame(f);
  if (!(f = find(h))) return;
  bring_to_top(f);
  redraw(f);
  set_focus(f->handle);
}

void frame_minimize(Window *f) {
  FrameData &fd = *f->frame;
  if (fd.state == FrameState::Minimized) return;
  // An open menu is cancelled before the frame changes state.
  if (menu_active()) cancel_menu();
  if (fd.state == FrameState::Normal) {
    fd.rx = f->x, fd.ry = f->y, fd.rcx = f->cx, fd.rcy = f->cy;
    fd.has_normal = true;
  }
  fd.before_minimize = fd.state;
  fd.state = FrameState::Minimized;
  // The minimised frame keeps the keyboard, so Alt+F5 can restore it.
  System &s = sys();
  HWND old = s.focus;
  // Assigned directly and before the message, so the window losing the focus already sees the new
  // holder. The frame itself is sent no WM_SETFOCUS here.
  s.focus = f->handle;
  if (old && old != f->handle && find(old)) send(old, WM_SETFOCUS, MPFROMHWND(f->handle), MPFROMLONG(FALSE));
}

// Returns true when the key is used up. The Alt function keys come first, then the accelerators,
// then the menu keys, so an accelerator can take a key from the menu bar.
bool frame_key(Window *f, const display::InputEvent &ev, USHORT fs, USHORT chr, USHORT vk) {
  FrameData &fd = *f->frame;
  bool alt = (ev.mods & display::kAlt) != 0, ctrl = (ev.mods & display::kCtrl) != 0,
       shift = (ev.mods & display::kShift) != 0;
  if ((fs & KC_VIRTUALKEY) && alt && !ctrl) {
    switch (vk) {
      case VK_F10:
        // Without the button nothing is posted, but the key still counts as used.
        if (has(f, FCF_MAXBUTTON))
          post(f->handle, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return true;
      case VK_F5:
        post(f->handle, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return true;
      case VK_F9:
        if (has(f, FCF_MINBUTTON))
          post(f->handle, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return true;
      case VK_F4:
        post(f->handle, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return true;
      default: break;
    }
  }
  // A minimised frame answers only the Alt function keys above.
  if (fd.state == FrameState::Minimized) return false;
  if (fd.accel) {
    for (const ACCEL &a : fd.accel->entries) {
      bool want_ctrl = a.fs & AF_CONTROL, want_alt = a.fs & AF_ALT, want_shift = a.fs & AF_SHIFT;
      bool match = false;
      if (a.fs & AF_VIRTUALKEY) {
        // For a virtual key the modifiers must match exactly: an entry for F3 does not fire on
        // Shift+F3.
        match = (fs & KC_VIRTUALKEY) && vk == a.key && want_ctrl == ctrl && want_alt == alt && want_shift == shift;
      } else if (a.fs & AF_CHAR) {
        // For a character, Shift matters only if the entry asks for it, since it already shows in
        // the character typed.
        if (chr && ev.key == display::Key::None && want_ctrl == ctrl && want_alt == alt && (!want_shift || shift)) {
          // With Ctrl or Alt, upper and lower case count as the same; without them 'a' and 'A' are
          // different keys.
          if (want_ctrl || want_alt) match = std::tolower(chr) == std::tolower(a.key);
          else match = chr == a.key;
        }
      }
      if (!match) continue;
      // The first matching entry wins, and its flags decide whether frame_proc handles it as a
      // system command or the client gets it.
      ULONG msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
      post(f->handle, msg, MPFROMSHORT(a.cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
      return true;
    }
  }
  bool has_bar = has(f, FCF_MENU) && !fd.bar.empty();
  // F10 without modifiers, or Alt pressed and released alone, starts the menu at the first entry.
  if (has_bar && ((vk == VK_F10 && !alt && !ctrl && !shift) || (vk == VK_ALT && (fs & KC_LONEKEY)))) {
    start_menu(f, 0, false, false);
    return true;
  }
  if (alt && !ctrl && ev.key == display::Key::Space && has(f, FCF_SYSMENU)) {
    start_system_menu(f, false);
    return true;
  }
  if (alt && !ctrl && ev.key == display::Key::None && chr && has_bar) {
    for (size_t i = 0; i < fd.bar.size(); ++i) {
      // Both sides are in lower case. An entry without a mnemonic gives 0, which cannot match
      // because chr is not 0 here.
      if (bar_mnemonic(fd.bar[i].text) == std::tolower(chr)) {
        start_menu(f, static_cast<int>(i), true, false);
        return true;
      }
    }
  }
  return false;
}

// row and col are display cells and are turned into frame cells first. False means the click hit
// no button or bar entry. A row the frame lacks is -1, which no click inside the frame can match.
bool frame_click(Window *f, int row, int col) {
  CellRect me = desktop_cells(f);
  int r = row - me.row, c = col - me.col;
  FrameLayout l = frame_layout(f);
  int cols = cols_of(f);
  if (r == l.title_row) {
    if (has(f, FCF_SYSMENU) && c >= l.border && c < l.border + kButtonCells) {
      start_system_menu(f, true);
      return true;
    }
    int right = cols - l.border;
    // right moves inwards past the maximise button, as in draw_frame, so the minimise button is
    // looked for where it was drawn.
    if (has(f, FCF_MAXBUTTON)) {
      if (c >= right - kButtonCells && c < right) {
        ULONG cmd = f->frame->state == FrameState::Maximized ? SC_RESTORE : SC_MAXIMIZE;
        post(f->handle, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        return true;
      }
      right -= kButtonCells;
    }
    if (has(f, FCF_MINBUTTON) && c >= right - kButtonCells && c < right) {
      post(f->handle, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
      return true;
    }
    return false;
  }
  if (r == l.menu_row) {
    for (size_t i = 0; i < f->frame->bar.size(); ++i) {
      const BarEntry &e = f->frame->bar[i];
      // The blanks on both sides of the label belong to the entry.
      if (c >= e.col && c < e.col + e.width) {
        start_menu(f, static_cast<int>(i), true, true);
        return true;
      }
    }
  }
  return false;
}

MRESULT frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *f = find(hwnd);
  if (!f || !f->frame) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_HELP:
      // Commands and notifications are for the client, and its answer is returned as the frame's
      // own.
      if (HWND client = frame_client(f)) return send(client, msg, mp1, mp2);
      return nullptr;
    case WM_CLOSE:
      if (HWND client = frame_client(f)) return send(client, WM_CLOSE, mp1, mp2);
      // With no client to ask, closing the frame ends the message loop.
      post(0, WM_QUIT, nullptr, nullptr);
      return nullptr;
    case WM_SYSCOMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case SC_MAXIMIZE:
          // The flag is tested here too, since the command can arrive by other ways than the
          // button or Alt+F10.
          if (has(f, FCF_MAXBUTTON)) frame_maximize(f);
          break;
        case SC_RESTORE: frame_restore(f); break;
        case SC_MINIMIZE:
          if (has(f, FCF_MINBUTTON)) frame_minimize(f);
          break;
        // Goes through WM_CLOSE, so the client decides what closing means.
        case SC_CLOSE: send(hwnd, WM_CLOSE, nullptr, nullptr); break;
        case SC_APPMENU:
          if (!f->frame->bar.empty()) start_menu(f, 0, false, false);
          break;
        case SC_SYSMENU: start_system_menu(f, false); break;
        default: break;
      }
      return nullptr;
    // FALSE reports the key as not used.
    case WM_CHAR: return MRFROMLONG(FALSE);
    case WM_PAINT: return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace kv::win
