// The typewriter state: in the menu state the window is a plain typing
// surface over pBuffer, with a cursor of its own (xCursor, yCursor).
#include "handlers.h"
#include "korvane/screen.h"

namespace korvane {

void typewriter_advance() {
  if (xMax <= 0 || yMax <= 0) return;
  xCursor = (xCursor + 1) % xMax;
  if (xCursor == 0) yCursor = (yCursor + 1) % yMax;
}

void typewriter_back() {
  if (xMax <= 0 || yMax <= 0) return;
  xCursor = (xCursor - 1 + xMax) % xMax;
  if (xCursor == xMax - 1) yCursor = (yCursor - 1 + yMax) % yMax;
}

void typewriter_store(HWND hwnd, char ch, bool dead_key) {
  if (pBuffer == nullptr || xMax <= 0 || yMax <= 0) return;
  if (xCursor < 0 || xCursor >= xMax || yCursor < 0 || yCursor >= yMax) return;
  // Control characters (Enter, Tab, Backspace) move the typewriter cursor
  // but are no text of their own.
  if (static_cast<unsigned char>(ch) < 0x20) return;
  GAUSS(xCursor, yCursor) = ch;
  HPS hps = WinGetPS(hwnd);
  toCreateLogFont(hps, LCID_FIXEDFONT, FONTFACE_MONO, FONTSIZE_10, 0);
  GpiSetCharSet(hps, LCID_FIXEDFONT);
  GpiSetBackMix(hps, BM_OVERPAINT);
  POINTL at{static_cast<LONG>(xCursor) * cxChar,
            static_cast<LONG>(cyClient) - static_cast<LONG>(cyChar) * (yCursor + 1) + cyDesc};
  GpiCharStringAt(hps, &at, 1, &ch);
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, LCID_FIXEDFONT);
  WinReleasePS(hps);
  if (!dead_key) typewriter_advance();
}

}  // namespace korvane
