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

bool inside_clip(const PresentationSpace &ps, int row, int col) {
  return !ps.clipped || (row >= ps.clip_r0 && row < ps.clip_r1 && col >= ps.clip_c0 && col < ps.clip_c1);
}

LONG draw_string(PresentationSpace &ps, const POINTL &at, LONG count, const CHAR *text) {
  Window *w = find(ps.hwnd);
  if (!w) return GPI_ERROR;
  DrawTarget t = target_of(w);
  int rows = rows_of(w);
  int col0 = floor_div(at.x + kCellW / 2, kCellW);
  int bottom = floor_div(at.y - kDescender + kCellH / 2, kCellH);
  int row = rows - 1 - bottom;
  std::uint32_t fg = resolve_color(ps.state, ps.state.fg, false);
  bool overpaint = ps.state.back_mix == BM_OVERPAINT;
  std::uint32_t bg = resolve_color(ps.state, ps.state.bg, true);
  ps.state.pos = POINTL{at.x + count * kCellW, at.y};
  // The string covers one row: the columns that the window's visible part,
  // the update area and the surface all let through form one span.
  if (!t.ok || row < t.r0 || row >= t.r1) return GPI_OK;
  if (ps.clipped && (row < ps.clip_r0 || row >= ps.clip_r1)) return GPI_OK;
  const int sr = row + t.off_row;
  if (sr < 0 || sr >= t.surface->rows()) return GPI_OK;
  long from = std::max<long>({col0, t.c0, -static_cast<long>(t.off_col)});
  long to = std::min<long>({static_cast<long>(col0) + count, t.c1, static_cast<long>(t.surface->cols()) - t.off_col});
  if (ps.clipped) {
    from = std::max<long>(from, ps.clip_c0);
    to = std::min<long>(to, ps.clip_c1);
  }
  for (long col = from; col < to; ++col) {
    kv::display::Cell &cell = t.surface->at(sr, static_cast<int>(col) + t.off_col);
    const auto ch = static_cast<std::uint8_t>(text[col - col0]);
    if (overpaint) {
      cell = kv::display::Cell{ch, fg, bg};
    } else {
      cell.ch = ch;
      cell.fg = fg;
    }
  }
  return GPI_OK;
}

}  // namespace

extern "C" {

BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps || !pptlPoint) return FALSE;
  ps->state.pos = *pptlPoint;
  return TRUE;
}

BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps || !pptlPoint) return FALSE;
  *pptlPoint = ps->state.pos;
  return TRUE;
}

LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCH pchString) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps || lCount < 0 || (lCount > 0 && !pchString)) return GPI_ERROR;
  return draw_string(*ps, ps->state.pos, lCount, pchString);
}

LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCH pchString) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps || !pptlPoint || lCount < 0 || (lCount > 0 && !pchString)) return GPI_ERROR;
  return draw_string(*ps, *pptlPoint, lCount, pchString);
}

BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
  PresentationSpace *ps = find_ps(hps);
  if (!ps || !prcl) return FALSE;
  Window *w = find(ps->hwnd);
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
