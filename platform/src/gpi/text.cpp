// Character strings and filled rectangles, drawn into the cells of the
// presentation space's window and clipped to it (and to the update area
// while painting). A character's origin (x, y) puts it in the cell whose
// left edge is x and whose baseline, the descender above its bottom, is y.
#include <algorithm>

#include "gpi/ps.h"
#include "win/system.h"

using namespace kv::gpi;
using namespace kv::win;

namespace {

bool inside_clip(const PresentationSpace& ps, int row, int col) {
  return !ps.clipped || (row >= ps.clip_r0 && row < ps.clip_r1 && col >= ps.clip_c0 && col < ps.clip_c1);
}

LONG draw_string(PresentationSpace& ps, const POINTL& at, LONG count, const CHAR* text) {
  Window* w = find(ps.hwnd);
  if (!w) return GPI_ERROR;
  DrawTarget t = target_of(w);
  int rows = rows_of(w);
  int col0 = floor_div(at.x + kCellW / 2, kCellW);
  int bottom = floor_div(at.y - kDescender + kCellH / 2, kCellH);
  int row = rows - 1 - bottom;
  std::uint32_t fg = resolve_color(ps.state, ps.state.fg, false);
  bool overpaint = ps.state.back_mix == BM_OVERPAINT;
  std::uint32_t bg = resolve_color(ps.state, ps.state.bg, true);
  for (LONG i = 0; i < count; ++i) {
    int col = col0 + static_cast<int>(i);
    if (!inside_clip(ps, row, col)) continue;
    kv::display::Cell* cell = t.at(row, col);
    if (!cell) continue;
    cell->ch = static_cast<std::uint8_t>(text[i]);
    cell->fg = fg;
    if (overpaint) cell->bg = bg;
  }
  ps.state.pos = POINTL{at.x + count * kCellW, at.y};
  return GPI_OK;
}

}  // namespace

extern "C" {

BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint) {
  PresentationSpace* ps = find_ps(hps);
  if (!ps || !pptlPoint) return FALSE;
  ps->state.pos = *pptlPoint;
  return TRUE;
}

BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
  PresentationSpace* ps = find_ps(hps);
  if (!ps || !pptlPoint) return FALSE;
  *pptlPoint = ps->state.pos;
  return TRUE;
}

LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCH pchString) {
  PresentationSpace* ps = find_ps(hps);
  if (!ps || lCount < 0 || (lCount > 0 && !pchString)) return GPI_ERROR;
  return draw_string(*ps, ps->state.pos, lCount, pchString);
}

LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCH pchString) {
  PresentationSpace* ps = find_ps(hps);
  if (!ps || !pptlPoint || lCount < 0 || (lCount > 0 && !pchString)) return GPI_ERROR;
  return draw_string(*ps, *pptlPoint, lCount, pchString);
}

BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
  PresentationSpace* ps = find_ps(hps);
  if (!ps || !prcl) return FALSE;
  Window* w = find(ps->hwnd);
  if (!w) return FALSE;
  int r0, c0, r1, c1;
  rect_cells(ps->hwnd, *prcl, r0, c0, r1, c1);
  std::uint32_t color = resolve_color(ps->state, lColor, true);
  DrawTarget t = target_of(w);
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c)
      if (inside_clip(*ps, r, c)) t.put(r, c, kv::display::Cell{' ', color, color});
  return TRUE;
}

}  // extern "C"
