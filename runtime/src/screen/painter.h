// One drawing call's presentation space: the window's cached space with the
// monospaced font selected and the current colour pair set to overpaint.
// Every primitive makes one, so no space is shared between calls.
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

class CellPainter {
 public:
  explicit CellPainter(HWND hwnd) : hps_(WinGetPS(hwnd)) {
    // Without the font the text still appears, in the space's default font.
    toCreateLogFont(hps_, LCID_FIXEDFONT, FONTFACE_MONO, FONTSIZE_10, 0);
    GpiSetCharSet(hps_, LCID_FIXEDFONT);
    GpiSetColor(hps_, fore_colour);
    GpiSetBackColor(hps_, back_colour);
    GpiSetBackMix(hps_, BM_OVERPAINT);
  }
  ~CellPainter() {
    GpiSetCharSet(hps_, LCID_DEFAULT);
    GpiDeleteSetId(hps_, LCID_FIXEDFONT);
    WinReleasePS(hps_);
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
};

}  // namespace kv::screen
