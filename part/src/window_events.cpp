// Creation, sizing and destruction of the client window: the cell metrics
// of the monospaced font, the cell buffers and the text cursor.
#include <cstdlib>
#include <cstring>

#include "korvane/screen.h"
#include "shell.h"
#include "window.h"

namespace part {

void release_buffers() {
  std::free(pBuffer);
  std::free(wbuf);
  std::free(wdbuf);
  std::free(temp_buffer);
  pBuffer = wbuf = wdbuf = temp_buffer = nullptr;
}

MRESULT on_create(HWND hwnd) {
  set_main_window(hwnd);
  WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU);
  HPS hps = WinGetPS(hwnd);
  ImfQueryFonts(hps);
  if (!toCreateLogFont(hps, LCID_FIXEDFONT, FONTFACE_MONO, FONTSIZE_10, 0)) {
    WinReleasePS(hps);
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Cannot find the System Monospaced font.", "Project", 0,
                  MB_OK | MB_ERROR);
    return MRFROMSHORT(1);
  }
  GpiSetCharSet(hps, LCID_FIXEDFONT);
  GetCharXY(hps, &cxChar, &cyChar, &cyDesc);
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, LCID_FIXEDFONT);
  WinReleasePS(hps);
  return 0;
}

MRESULT on_size(HWND hwnd, MPARAM mp2) {
  cxClient = SHORT1FROMMP(mp2);
  cyClient = SHORT2FROMMP(mp2);
  xMax = cxChar > 0 ? cxClient / cxChar : 0;
  yMax = cyChar > 0 ? cyClient / cyChar - 2 : 0;
  if (xMax <= 0 || yMax <= 0) xMax = yMax = 0;
  release_buffers();
  const std::size_t surface = static_cast<std::size_t>(xMax) * static_cast<std::size_t>(yMax);
  pBuffer = static_cast<char *>(std::malloc(surface + 1));
  wbuf = static_cast<char *>(std::calloc(KV_CELLS, 1));
  wdbuf = static_cast<char *>(std::calloc(KV_CELLS, 1));
  temp_buffer = static_cast<char *>(std::calloc(KV_CELLS, 1));
  if (!pBuffer || !wbuf || !wdbuf || !temp_buffer) {
    release_buffers();
    Beep();
    WinMessageBox(HWND_DESKTOP, hwnd, "Insufficent window memory.", "Project", 0, MB_CANCEL | MB_ERROR);
    xMax = yMax = 0;
    return 0;
  }
  std::memset(pBuffer, ' ', surface);
  pBuffer[surface] = '\0';
  xCursor = yCursor = 0;
  if (WinQueryFocus(HWND_DESKTOP) == hwnd) {
    RECTL rcl{};
    WinDestroyCursor(hwnd);
    WinCreateCursor(hwnd, 0, cyClient - cyChar, cxChar, cyChar, CURSOR_FRAME, &rcl);
    WinShowCursor(hwnd, xMax > 0 && yMax > 0);
    extern_rcl = rcl;
  }
  return 0;
}

}  // namespace part
