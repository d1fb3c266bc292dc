// Internal state of the window system: the handle table, the windows and
// their kinds, the message queue, focus, the text cursor and the modal stack.
// Everything here runs on the program's thread only; the displays see the
// desktop through present(), an installed observer what it shows besides.
#pragma once

#include <os2.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kv/display.h"
#include "kv/resources.h"
#include "kv/window_system.h"
#include "win/surface.h"

namespace kv::win {

inline constexpr int kCellW = display::kCellWidth;
inline constexpr int kCellH = display::kCellHeight;
inline constexpr int kDescender = 4;
inline constexpr int kScreenCx = display::kColumns * kCellW;
inline constexpr int kScreenCy = display::kRows * kCellH;

// What a window is; user windows run their registered procedure, the others
// are drawn by the window system itself.
enum class Kind {
  Desktop,
  User,
  Frame,
  FrameControl,
  Menu,
  Popup,
  Static,
  GroupBox,
  Entry,
  PushButton,
  Radio,
  CheckBox,
  MessageBox
};

struct FrameData;
struct ControlData;
struct DialogData;
struct MessageBoxData;

struct Window {
  Window();
  ~Window();
  HWND handle = 0;
  Kind kind = Kind::User;
  std::string class_name;
  PFNWP proc = nullptr;
  ULONG class_style = 0;
  HWND parent = 0, owner = 0;
  ULONG id = 0;
  ULONG style = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;  // pixels in the parent, origin bottom left
  std::vector<HWND> children;         // bottom to top
  std::map<LONG, ULONG> words;        // window words and pointers (ULONG holds a pointer)
  std::string text;
  bool created = false;
  bool destroying = false;
  bool invalid = false;  // needs WM_PAINT
  RECTL invalid_rect{};
  std::unique_ptr<Surface> surface;  // top-level windows only
  std::unique_ptr<FrameData> frame;
  std::unique_ptr<ControlData> control;
  std::unique_ptr<DialogData> dialog;
  std::unique_ptr<MessageBoxData> box;
};

struct CursorState {
  HWND hwnd = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  ULONG fs = 0;
  bool shown = false;
};

struct System {
  bool initialized = false;
  bool queue_created = false;
  HWND next_handle = 0x10000;
  std::map<HWND, std::unique_ptr<Window>> windows;
  struct Class {
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG words = 0;
  };
  std::map<std::string, Class> classes;
  std::deque<QMSG> queue;
  HWND focus = 0;
  CursorState cursor;
  ERRORID last_error = 0;
  std::vector<HWND> modal;  // dialogs and message boxes being processed
  bool quitting = false;    // the display went away: end everything
  display::Display *display = nullptr;
};

System &sys();

// The observer installed with set_observer, or null.
std::shared_ptr<Observer> observer();

// The window found last: drawing looks the same window up many times in a
// row. Cleared whenever a window leaves the table.
namespace found_cache {
extern HWND handle;
extern Window *window;
}  // namespace found_cache
Window *find_in_table(HWND hwnd);
inline Window *find(HWND hwnd) {
  if (hwnd != 0 && hwnd == found_cache::handle) return found_cache::window;
  return find_in_table(hwnd);
}
Window *desktop();
Window *top_level(Window *w);  // the ancestor that is a child of the desktop
bool is_visible(Window *w);    // w and its ancestors are visible
bool is_enabled(Window *w);
bool is_ancestor(HWND ancestor, HWND w);
void set_error(ERRORID e);

// A window's place on the desktop in cells.
struct CellRect {
  int row = 0, col = 0, rows = 0, cols = 0;
  bool contains(int r, int c) const { return r >= row && r < row + rows && c >= col && c < col + cols; }
};
CellRect desktop_cells(Window *w);
int cols_of(const Window *w);
int rows_of(const Window *w);
inline int floor_div(long a, long b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

// Creation and the tree.
Window *create_window(HWND parent, HWND owner, Kind kind, const std::string &class_name, PFNWP proc, ULONG style,
                      LONG x, LONG y, LONG cx, LONG cy, ULONG id, const std::string &text);
void destroy_window(HWND hwnd);
void bring_to_top(Window *w);
void set_position(Window *w, LONG x, LONG y, LONG cx, LONG cy);  // cell aligned, resizes surfaces
void show_window(Window *w, bool show);
void invalidate(Window *w);
void redraw(Window *w);  // redraws a window and its children (built-in ones at once)

// Messages.
MRESULT send(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Takes the next message; in modal loops WM_QUIT stays queued. Returns false
// when the display is gone and nothing is left to do.
bool next_message(QMSG &msg, bool modal);
void set_focus(HWND hwnd);
void present();
void alarm(ULONG type);

// Where a window's cells land in its top-level surface, and the part of
// the window that its ancestors leave visible (window-local cells).
struct DrawTarget {
  Surface *surface = nullptr;
  int off_row = 0, off_col = 0;
  int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
  bool ok = false;
  void put(int row, int col, const display::Cell &cell) const;
};
DrawTarget target_of(Window *w);

// Drawing into a window's cells (window-local, row 0 at the top).
void put(Window *w, int row, int col, const display::Cell &cell);
void put_text(Window *w, int row, int col, std::string_view text, std::uint32_t fg, std::uint32_t bg,
              int max_cols = -1);
void fill(Window *w, int row, int col, int rows, int cols, const display::Cell &cell);
void draw_box(Window *w, int row, int col, int rows, int cols, std::uint32_t fg, std::uint32_t bg);

// Built-in kinds.
void draw_builtin(Window *w);
MRESULT frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT control_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT menu_window_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
bool handle_menu_key(const display::InputEvent &ev);    // true when the menu took it
bool handle_menu_click(const display::InputEvent &ev);  // true when the menu took it
bool menu_active();
void cancel_menu();
bool frame_key(Window *frame, const display::InputEvent &ev, USHORT fs, USHORT chr, USHORT vk);
bool frame_click(Window *frame, int row, int col);
Window *frame_of(Window *w);  // the frame window w belongs to, if any

}  // namespace kv::win
