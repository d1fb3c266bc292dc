// The handle table, the window tree and cell geometry, and the drawing of
// cells into a window's top-level surface with clipping to the window.
#include "win/system.h"

#include <algorithm>

#include "win/controls.h"
#include "win/dialog.h"
#include "win/frame.h"
#include "win/msgbox.h"
#include "win/theme.h"

namespace kv::win {

Window::Window() = default;
Window::~Window() = default;

namespace {

std::unique_ptr<System> g_system;

// find() answers from these two values without asking the table, so they must be cleared before a
// Window is freed.
void forget_found() {
  found_cache::handle = 0;
  found_cache::window = nullptr;
}

// Enters the desktop straight into the table, because create_window needs an existing parent. Its
// own parent stays 0, which ends the upward walks, and its null proc makes send() drop messages
// for it.
void make_desktop(System &s) {
  auto w = std::make_unique<Window>();
  w->handle = HWND_DESKTOP;
  w->kind = Kind::Desktop;
  w->class_name = "#32766";
  w->style = WS_VISIBLE;
  w->cx = kScreenCx;
  w->cy = kScreenCy;
  w->created = true;
  w->surface = std::make_unique<Surface>(display::kRows, display::kColumns,
                                         display::Cell{' ', theme::kDesktop, theme::kDesktop});
  s.windows[HWND_DESKTOP] = std::move(w);
}

// Rounds to the nearest multiple of unit, halves upwards, also below zero. With unit 8, 11 gives
// 8, 12 gives 16 and -5 gives floor_div(-1, 8) * 8 = -8.
int round_to(LONG v, int unit) { return floor_div(v + unit / 2, unit) * unit; }

}  // namespace

// Built on first use, desktop included, so callers need no setup before find() or desktop().
System &sys() {
  if (!g_system) {
    g_system = std::make_unique<System>();
    make_desktop(*g_system);
  }
  return *g_system;
}

// The menu is cancelled while its windows still exist. Clearing the cache on both sides of the
// reset keeps find() from returning a freed window; the next sys() call starts a fresh system.
void reset_window_system() {
  cancel_menu();
  forget_found();
  g_system.reset();
  forget_found();
}

namespace found_cache {
HWND handle = 0;
Window *window = nullptr;
}  // namespace found_cache

// The slow path of find(). A miss leaves the cache as it was, since the window remembered there is
// still in the table.
Window *find_in_table(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  auto &ws = sys().windows;
  auto it = ws.find(hwnd);
  if (it == ws.end()) return nullptr;
  found_cache::handle = hwnd;
  found_cache::window = it->second.get();
  return found_cache::window;
}

Window *desktop() { return find(HWND_DESKTOP); }

// A child of the desktop is its own top level, and so is the desktop, whose parent is 0. Null
// comes back for null or when a parent can't be found.
Window *top_level(Window *w) {
  while (w && w->parent != HWND_DESKTOP && w->parent != 0) w = find(w->parent);
  return w;
}

bool is_visible(Window *w) {
  for (; w; w = find(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (w->kind == Kind::Desktop) return true;
  }
  return true;
}

// A disabled ancestor disables its whole subtree without any change to the children's own style
// bits.
bool is_enabled(Window *w) {
  for (; w && w->kind != Kind::Desktop; w = find(w->parent))
    if (w->style & WS_DISABLED) return false;
  return true;
}

// A window counts as its own ancestor; destroy_window relies on this to catch focus on the dying
// window itself as well as on its descendants.
bool is_ancestor(HWND ancestor, HWND hwnd) {
  for (Window *w = find(hwnd); w; w = find(w->parent))
    if (w->handle == ancestor) return true;
  return false;
}

void set_error(ERRORID e) { sys().last_error = e; }

int cols_of(const Window *w) { return static_cast<int>(w->cx / kCellW); }
int rows_of(const Window *w) { return static_cast<int>(w->cy / kCellH); }

// Sums the offsets up to the desktop, then turns the bottom-left pixel origin into rows counted
// from the top. If cells were 16 pixels high and the screen 400, a window with ay = 320 and cy =
// 48 would start at row (400 - 368) / 16 = 2.
CellRect desktop_cells(Window *w) {
  LONG ax = 0, ay = 0;
  for (Window *p = w; p && p->kind != Kind::Desktop; p = find(p->parent)) {
    ax += p->x;
    ay += p->y;
  }
  CellRect r;
  r.cols = cols_of(w);
  r.rows = rows_of(w);
  r.col = floor_div(ax, kCellW);
  r.row = floor_div(kScreenCy - (ay + w->cy), kCellH);
  return r;
}

// The result has ok = false when there is nothing to draw on: no window, no surface, a hidden
// child or an empty clip. It holds a bare surface pointer, so use it at once; a resize of the
// top-level window replaces that surface.
DrawTarget target_of(Window *w) {
  DrawTarget t;
  if (!w) return t;
  Window *top = w->kind == Kind::Desktop ? w : top_level(w);
  if (!top || !top->surface) return t;
  // Hidden children draw nothing; a hidden top-level keeps its cells.
  for (Window *p = w; p && p != top; p = find(p->parent))
    if (!(p->style & WS_VISIBLE)) return t;
  CellRect me = desktop_cells(w);
  CellRect tr = w == top ? CellRect{me.row, me.col, top->surface->rows(), top->surface->cols()} : desktop_cells(top);
  t.surface = top->surface.get();
  // The offsets turn window-local cells into surface cells: a child at desktop row 5 in a
  // top-level window at row 2 gets off_row 3.
  t.off_row = me.row - tr.row;
  t.off_col = me.col - tr.col;
  t.r0 = 0;
  t.c0 = 0;
  t.r1 = me.rows;
  t.c1 = me.cols;
  // Cuts the clip down to each ancestor in window-local cells. A child at column 10, 20 wide, in a
  // parent covering columns 8 to 23 gets c1 = min(20, 8 + 16 - 10) = 14, while c0 stays max(0, -2)
  // = 0.
  for (Window *p = find(w->parent); p && w != top && p->kind != Kind::Desktop; p = find(p->parent)) {
    CellRect pr = desktop_cells(p);
    t.r0 = std::max(t.r0, pr.row - me.row);
    t.c0 = std::max(t.c0, pr.col - me.col);
    t.r1 = std::min(t.r1, pr.row + pr.rows - me.row);
    t.c1 = std::min(t.c1, pr.col + pr.cols - me.col);
    if (p == top) break;
  }
  t.ok = t.r0 < t.r1 && t.c0 < t.c1;
  return t;
}

void DrawTarget::put(int row, int col, const display::Cell &cell) const {
  // Testing ok first matters, because a failed target may have a null surface.
  if (!ok || row < r0 || row >= r1 || col < c0 || col >= c1) return;
  int sr = row + off_row, sc = col + off_col;
  if (surface->inside(sr, sc)) surface->at(sr, sc) = cell;
}

void put(Window *w, int row, int col, const display::Cell &cell) { target_of(w).put(row, col, cell); }

// Each byte takes one cell. A negative max_cols means the whole text; shorter text is not padded,
// so old cells behind it stay. The target is worked out once, sparing a walk up the tree for each
// character.
void put_text(Window *w, int row, int col, std::string_view text, std::uint32_t fg, std::uint32_t bg, int max_cols) {
  DrawTarget t = target_of(w);
  int n = static_cast<int>(text.size());
  if (max_cols >= 0) n = std::min(n, max_cols);
  for (int i = 0; i < n; ++i)
    t.put(row, col + i, display::Cell{static_cast<std::uint8_t>(text[static_cast<size_t>(i)]), fg, bg});
}

void fill(Window *w, int row, int col, int rows, int cols, const display::Cell &cell) {
  DrawTarget t = target_of(w);
  for (int r = row; r < row + rows; ++r)
    for (int c = col; c < col + cols; ++c) t.put(r, c, cell);
}

void draw_box(Window *w, int row, int col, int rows, int cols, std::uint32_t fg, std::uint32_t bg) {
  // Below two rows or columns the corners would fall on each other, so nothing is drawn.
  if (rows < 2 || cols < 2) return;
  DrawTarget t = target_of(w);
  auto cell = [&](unsigned char ch) { return display::Cell{ch, fg, bg}; };
  for (int c = col + 1; c < col + cols - 1; ++c) {
    t.put(row, c, cell(theme::kH));
    t.put(row + rows - 1, c, cell(theme::kH));
  }
  for (int r = row + 1; r < row + rows - 1; ++r) {
    t.put(r, col, cell(theme::kV));
    t.put(r, col + cols - 1, cell(theme::kV));
  }
  t.put(row, col, cell(theme::kTL));
  t.put(row, col + cols - 1, cell(theme::kTR));
  t.put(row + rows - 1, col, cell(theme::kBL));
  t.put(row + rows - 1, col + cols - 1, cell(theme::kBR));
}

// Links the window in as the topmost child but sends no messages and leaves created false; the
// caller does the rest. Returns null if the parent doesn't exist.
Window *create_window(HWND parent, HWND owner, Kind kind, const std::string &class_name, PFNWP proc, ULONG style,
                      LONG x, LONG y, LONG cx, LONG cy, ULONG id, const std::string &text) {
  System &s = sys();
  Window *p = find(parent);
  if (!p) return nullptr;
  auto w = std::make_unique<Window>();
  w->handle = s.next_handle++;
  w->kind = kind;
  w->class_name = class_name;
  w->proc = proc;
  w->parent = parent;
  w->owner = owner;
  w->id = id;
  w->style = style;
  w->text = text;
  // The table takes ownership on the next line, after which w is empty; the Window itself doesn't
  // move, so raw stays good.
  Window *raw = w.get();
  s.windows[raw->handle] = std::move(w);
  p->children.push_back(raw->handle);
  // Done after the parent is set, because set_position gives a surface to children of the desktop.
  set_position(raw, x, y, cx, cy);
  return raw;
}

// Window procedures run in the middle of this and may destroy windows themselves, so the pointer
// is looked up again after each such step. The destroying flag stops a second entry for the same
// window.
void destroy_window(HWND hwnd) {
  Window *w = find(hwnd);
  if (!w || w->destroying || w->kind == Kind::Desktop) return;
  w->destroying = true;
  if (menu_active()) {
    Window *f = frame_of(w);
    if (f && is_ancestor(hwnd, f->handle)) cancel_menu();
  }
  System &s = sys();
  if (s.focus && is_ancestor(hwnd, s.focus)) {
    // Focus goes to the owner if it lives outside the dying subtree, otherwise to the parent; the
    // desktop stands for no focus.
    HWND next = w->owner && find(w->owner) && !is_ancestor(hwnd, w->owner) ? w->owner : w->parent;
    if (next == HWND_DESKTOP) next = 0;
    set_focus(next);
    // set_focus passes a frame's focus on to its client, which may be the very window being
    // destroyed, and focus handlers may move it too. Whatever still points into the subtree is
    // cleared here.
    if (s.focus && is_ancestor(hwnd, s.focus)) s.focus = 0;
  }
  // Sent before the children go, so the handler can still reach them. A window whose creation was
  // refused gets no WM_DESTROY.
  if (w->created) send(hwnd, WM_DESTROY, nullptr, nullptr);
  w = find(hwnd);
  if (!w) return;
  // A copy, because each child removes itself from w->children as it goes.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) destroy_window(k);
  w = find(hwnd);
  if (!w) return;
  if (s.cursor.hwnd == hwnd) s.cursor = CursorState{};
  if (Window *p = find(w->parent)) std::erase(p->children, hwnd);
  // Owned top-level windows go with their owner, as they do in PM.
  std::vector<HWND> owned;
  for (auto &[h, other] : s.windows)
    if (other->owner == hwnd && other->parent == HWND_DESKTOP) owned.push_back(h);
  forget_found();
  s.windows.erase(hwnd);
  for (HWND h : owned)
    if (Window *o = find(h)) o->owner = 0;
}

// The last child is the topmost. This changes the order alone, with no redraw and no change of
// focus.
void bring_to_top(Window *w) {
  Window *p = w ? find(w->parent) : nullptr;
  if (!p) return;
  std::erase(p->children, w->handle);
  p->children.push_back(w->handle);
}

// Snaps position and size to whole cells and sends no messages. A resized top-level window gets a
// new blank surface, so its contents must be drawn again; a plain move keeps them.
void set_position(Window *w, LONG x, LONG y, LONG cx, LONG cy) {
  x = round_to(x, kCellW);
  y = round_to(y, kCellH);
  cx = std::max<LONG>(0, round_to(cx, kCellW));
  cy = std::max<LONG>(0, round_to(cy, kCellH));
  // The last condition gives a new top-level window its surface even when its size is 0 by 0 and
  // so equals the initial one.
  bool resized = cx != w->cx || cy != w->cy || (w->parent == HWND_DESKTOP && !w->surface);
  w->x = x;
  w->y = y;
  w->cx = cx;
  w->cy = cy;
  if (w->parent == HWND_DESKTOP && resized)
    w->surface = std::make_unique<Surface>(static_cast<int>(cy / kCellH), static_cast<int>(cx / kCellW),
                                           display::Cell{' ', 0x000000, 0xFFFFFF});
}

void show_window(Window *w, bool show) {
  if (!w) return;
  bool was = (w->style & WS_VISIBLE) != 0;
  if (show) w->style |= WS_VISIBLE;
  else w->style &= ~WS_VISIBLE;
  // The style bit is set before this, since target_of refuses hidden children. Windows still being
  // created are left alone until their creator shows them.
  if (show && !was && w->created) redraw(w);
}

void invalidate(Window *w) {
  if (!w) return;
  w->invalid = true;
  w->invalid_rect = RECTL{0, 0, w->cx, w->cy};
}

// Parents come before children, so children draw over them. User windows are just marked here and
// get their WM_PAINT later from next_message.
void redraw(Window *w) {
  if (!w) return;
  if (w->kind == Kind::User) invalidate(w);
  else draw_builtin(w);
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) redraw(find(k));
}

void draw_builtin(Window *w) {
  switch (w->kind) {
    case Kind::Frame: draw_frame(w); break;
    case Kind::Static:
    case Kind::GroupBox:
    case Kind::Entry:
    case Kind::PushButton:
    case Kind::Radio:
    case Kind::CheckBox: draw_control(w); break;
    default: break;
  }
}

}  // namespace kv::win
