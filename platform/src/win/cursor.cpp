// The text cursor: one for the desktop, owned by a window, placed in its
// pixels and shown as the display's cursor in the cell it stands on.
#include "win/cursor.h"

#include "win/frame.h"
#include "win/system.h"

namespace kv::win {

// Turns the cursor's window pixels into a desktop cell. Each early return hands back a default
// Cursor; visible is set only after all the tests have passed.
display::Cursor display_cursor() {
  display::Cursor out;
  const CursorState &c = sys().cursor;
  Window *w = find(c.hwnd);
  if (!w || !c.shown || !is_visible(w)) return out;
  Window *top = top_level(w);
  if (top && top->kind == Kind::Frame && frame_minimized(top)) return out;
  CellRect r = desktop_cells(w);
  int col = floor_div(c.x, kCellW);
  // Pixels count upwards and rows downwards, and half a cell is added to round to the nearest row.
  // In a window of 5 rows, y = 3 * kCellH gives row 1.
  int bottom = floor_div(c.y + kCellH / 2, kCellH);
  int row = r.rows - 1 - bottom;
  if (row < 0 || row >= r.rows || col < 0 || col >= r.cols) return out;
  // A window may reach past the desktop, so the cell is tested again there.
  int dr = r.row + row, dc = r.col + col;
  if (dr < 0 || dr >= display::kRows || dc < 0 || dc >= display::kColumns) return out;
  // Hidden under a window above the cursor's own.
  Window *d = desktop();
  bool above = false;
  for (HWND k : d->children) {
    // Siblings after the cursor's own top-level window in the list lie above it, so only those can
    // cover it.
    if (top && k == top->handle) {
      above = true;
      continue;
    }
    if (!above) continue;
    Window *o = find(k);
    if (!o || !(o->style & WS_VISIBLE)) continue;
    if (o->kind == Kind::Frame && frame_minimized(o)) continue;
    if (desktop_cells(o).contains(dr, dc)) return out;
  }
  out.visible = true;
  out.row = dr;
  out.col = dc;
  return out;
}

}  // namespace kv::win

using namespace kv::win;

extern "C" {

BOOL APIENTRY WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, PRECTL) {
  System &s = sys();
  if (!find(hwnd)) {
    set_error(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (fs & CURSOR_SETPOS) {
    // Only the owning window may move the cursor; size and shown state stay as they are.
    if (s.cursor.hwnd != hwnd) return FALSE;
    s.cursor.x = x;
    s.cursor.y = y;
    return TRUE;
  }
  // Replaces the cursor of whichever window had it, and starts hidden until WinShowCursor.
  s.cursor = CursorState{hwnd, x, y, cx, cy, fs, false};
  return TRUE;
}

BOOL APIENTRY WinShowCursor(HWND hwnd, BOOL fShow) {
  System &s = sys();
  if (s.cursor.hwnd != hwnd || !hwnd) return FALSE;
  s.cursor.shown = fShow != FALSE;
  return TRUE;
}

BOOL APIENTRY WinDestroyCursor(HWND hwnd) {
  System &s = sys();
  // The zero test keeps a null handle from matching an empty cursor state.
  if (s.cursor.hwnd != hwnd || !hwnd) return FALSE;
  s.cursor = CursorState{};
  return TRUE;
}

BOOL APIENTRY WinQueryCursorInfo(HWND, PCURSORINFO pCursorInfo) {
  const CursorState &c = sys().cursor;
  Window *w = find(c.hwnd);
  if (!pCursorInfo || !w) return FALSE;
  *pCursorInfo = CURSORINFO{c.hwnd, c.x, c.y, c.cx, c.cy, c.fs, RECTL{0, 0, w->cx, w->cy}};
  return TRUE;
}

}  // extern "C"
