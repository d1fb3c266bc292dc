// Dialog controls: static text, group boxes, entry fields, push buttons,
// radio buttons and check boxes, drawn in cells by the window system.
#pragma once

#include <os2.h>

#include <string>
#include <vector>

#include "win/system.h"

namespace kv::win {

struct ControlData {
  bool checked = false;
  bool is_default = false;  // BS_DEFAULT
  bool auto_check = true;
  int limit = 32;
  int caret = 0;
  int first = 0;            // first text character shown
  bool select_all = false;  // the whole text is selected (after Tab)
  bool insert = true;
  bool changed = false;
  bool read_only = false;
  ULONG align = DT_LEFT;
};

Window *make_control(HWND parent, HWND owner, Kind kind, const std::string &text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, ULONG id, int limit);
// Creates a control from a class name ("#3", "#5", "#6"); null for others.
Window *make_control(HWND parent, HWND owner, PCSZ cls, const std::string &text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, ULONG id);
void draw_control(Window *w);
void set_window_text(Window *w, const std::string &text);
bool focusable(Window *w);
std::vector<HWND> group_of(Window *w);  // the controls of w's group, in order
void click_control(Window *w, bool mouse);

}  // namespace kv::win
