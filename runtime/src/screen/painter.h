// One drawing call's presentation space: the window's cached space with the
// monospaced font selected and the current colour pair set to overpaint.
// Every primitive makes one, so no space is shared between calls, unless a
// PaintSession lends its space to all of them.
#pragma once

#include <os2.h>

#include "korvane/screen.h"

namespace kv::screen {

// Character origin of a cell in the window's presentation space (origin at
// the bottom left).
inline POINTL cell_origin(int row, int col) {
  return POINTL{static_cast<LONG>(col) * cxChar,
                static_cast<LONG>(cyClient) + cyDesc - static_cast<LONG>(row + 1) * cyChar};
}

// While a PaintSession lasts, every CellPainter of its window draws through
// the session's one presentation space and only sets its colours, so that a
// redraw of many runs (a record shown) gets and releases one space, not one
// per run. Sessions do not nest: an inner one leaves the outer in force.
class PaintSession {
 public:
  explicit PaintSession(HWND hwnd);
  ~PaintSession();
  PaintSession(const PaintSession &) = delete;
  PaintSession &operator=(const PaintSession &) = delete;
  // The space of the session in force for hwnd, or 0.
  static HPS space_for(HWND hwnd);

 private:
  bool owner_ = false;
};

// The font selected and the current colour pair set to overpaint.
inline void prepare_space(HPS hps) {
  // Without the font the text still appears, in the space's default font.
  toCreateLogFont(hps, LCID_FIXEDFONT, FONTFACE_MONO, FONTSIZE_10, 0);
  GpiSetCharSet(hps, LCID_FIXEDFONT);
  GpiSetBackMix(hps, BM_OVERPAINT);
}

inline void let_go_of_space(HPS hps) {
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, LCID_FIXEDFONT);
  WinReleasePS(hps);
}

class CellPainter {
 public:
  explicit CellPainter(HWND hwnd) : hps_(PaintSession::space_for(hwnd)), own_(hps_ == 0) {
    if (own_) {
      hps_ = WinGetPS(hwnd);
      prepare_space(hps_);
    }
    GpiSetColor(hps_, fore_colour);
    GpiSetBackColor(hps_, back_colour);
  }
  ~CellPainter() {
    if (own_) let_go_of_space(hps_);
  }
  CellPainter(const CellPainter &) = delete;
  CellPainter &operator=(const CellPainter &) = delete;

  void text(int row, int col, const char *chars, LONG count) {
    if (count <= 0) return;
    POINTL at = cell_origin(row, col);
    GpiCharStringAt(hps_, &at, count, const_cast<PCH>(chars));
  }

 private:
  HPS hps_;
  bool own_;
};

}  // namespace kv::screen
