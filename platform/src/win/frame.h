// Frame windows: the border, title bar with system menu and minimise and
// maximise buttons, the action bar, and the client area between them, all
// in whole cells. Dialog windows are frames too (border and title bar).
#pragma once

#include <os2.h>

#include <span>
#include <string>
#include <vector>

#include "kv/resources.h"
#include "win/system.h"

namespace kv::win {

// One entry of the action bar: a pull-down (with its items) or a command.
struct BarEntry {
  USHORT id = 0;
  std::string text;  // with its '~'
  bool submenu = false;
  std::vector<kv::res::MenuItem> items;
  int col = 0, width = 0;  // frame-local cells on the menu row
};

enum class FrameState { Normal, Maximized, Minimized };

struct FrameData {
  ULONG fcf = 0;
  HWND client = 0;
  FrameState state = FrameState::Normal;
  FrameState before_minimize = FrameState::Normal;
  LONG rx = 0, ry = 0, rcx = 0, rcy = 0;  // the normal position
  bool has_normal = false;
  const kv::res::AccelTable *accel = nullptr;
  std::vector<BarEntry> bar;
  int icon_slot = 0;
};

struct FrameLayout {
  int border = 0;
  int title_row = -1;
  int menu_row = -1;
  int client_row = 0, client_col = 0, client_rows = 0, client_cols = 0;
};

Window *make_frame(HWND parent, HWND owner, ULONG style, ULONG fcf, const std::string &title, ULONG id,
                   ULONG resources);
FrameLayout frame_layout(Window *f);
void layout_frame(Window *f);  // places the frame controls and the client; sends WM_SIZE
void draw_frame(Window *f);
void draw_action_bar(Window *f);
HWND frame_client(Window *f);
bool frame_minimized(Window *f);
CellRect frame_icon_cells(Window *f);
void frame_maximize(Window *f);
void frame_restore(Window *f);
void frame_minimize(Window *f);
void frame_shell_position(Window *f);
Window *active_frame();

// Menus (menu.cpp).
int menu_selected_entry(Window *f);  // the highlighted action-bar entry, -1 for none
void start_menu(Window *frame, int bar_index, bool open, bool mouse);
void start_system_menu(Window *frame, bool mouse);
int bar_mnemonic(const std::string &text);  // lower-cased mnemonic letter or 0
std::string strip_mnemonic(const std::string &text);
// Draws a label as strip_mnemonic shows it, the letter after its '~' in
// mnemonic_fg (fg for no mark), in at most max_cols cells (-1: no limit).
// Returns the cells drawn.
int put_label(Window *w, int row, int col, const std::string &text, std::uint32_t fg, std::uint32_t bg,
              std::uint32_t mnemonic_fg, int max_cols = -1);

}  // namespace kv::win
