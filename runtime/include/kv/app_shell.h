// The application shell that korvane and part share: the shadowed boxes of
// their start-up screens and lists, and the client window's frame events
// (creation, sizing, the frame cursor). C++ only.
#pragma once

#include <os2.h>

#include <span>

namespace kv::shell {

// An area of cells, bounds inclusive, as fill_area takes it.
struct CellArea {
  int from_row, to_row, from_col, to_col;
};

// A text written from a cell.
struct BoxLine {
  int row, col;
  const char *text;
};

// A box that casts a shadow: the shadow first, white on black, with the
// line written in it, then the box in its own colours and its lines.
struct ShadowedBox {
  CellArea shadow;
  BoxLine shadow_line;
  LONG fore, back;
  CellArea box;
  std::span<const BoxLine> lines;
};

void draw_shadowed_box(HWND hwnd, const ShadowedBox &box);

// The title box at the shell's default size (61 by 15 cells): the box of
// the program's four lines, black on `back`, over the shadow that asks for
// the maximise button. The cursor is hidden; blink becomes the menu state.
void draw_title_box(HWND hwnd, LONG back, std::span<const BoxLine, 4> lines);

// WM_CREATE: the cell metrics of the monospaced font. Without the font
// "Cannot find the System Monospaced font." titled `program`, and the
// result 1 stops the window's creation; otherwise 0.
MRESULT create_client(HWND hwnd, const char *program);

// WM_SIZE: the cell buffers afresh for the new size and, while the window
// has the focus, the frame cursor at the top-left cell. False, after a beep
// and "Insufficent window memory." titled `program`, when memory ran out.
bool size_client(HWND hwnd, MPARAM mp2, const char *program);

// A frame cursor one cell large at (x, y) in pixels, clipped to the client
// and shown only on a usable screen; extern_rcl keeps the clip rectangle.
void create_frame_cursor(HWND hwnd, LONG x, LONG y);

}  // namespace kv::shell
