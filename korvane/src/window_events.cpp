// Window creation, sizing, focus and destruction: the cell metrics, the
// screen buffers and the text cursor.
#include <cstdlib>
#include <cstring>

#include "handlers.h"
#include "korvane/screen.h"

namespace korvane {
namespace {

void release_buffers() {
  std::free(pBuffer);
  std::free(wbuf);
  std::free(wdbuf);
  std::free(temp_buffer);
  pBuffer = wbuf = wdbuf = temp_buffer = nullptr;
}

// A frame cursor one cell large at (x, y), shown only on a usable screen.
void create_frame_cursor(HWND hwnd, LONG x, LONG y) {
  RECTL client{};
  WinQueryWindowRect(hwnd, &client);
  WinCreateCursor(hwnd, x, y, cxChar, cyChar, CURSOR_FRAME, &client);
  WinShowCursor(hwnd, xMax > 0 && yMax > 0);
  extern_rcl = client;
}

}  // namespace

MRESULT on_create(HWND hwnd) {
  state().client = hwnd;
  WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU);
  HPS hps = WinGetPS(hwnd);
  ImfQueryFonts(hps);
  if (!toCreateLogFont(hps, LCID_FIXEDFONT, FONTFACE_MONO, FONTSIZE_10, 0)) {
    WinReleasePS(hps);
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Cannot find the System Monospaced font.", "KORVANE", 0,
                  MB_OK | MB_ERROR);
    return MRFROMSHORT(1);  // the window is not created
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
  // Without cell metrics, or in a window too small for one line, the
  // screen has no cells.
  xMax = cxChar > 0 ? cxClient / cxChar : 0;
  yMax = cyChar > 0 ? cyClient / cyChar - 2 : 0;
  if (xMax <= 0 || yMax <= 0) xMax = yMax = 0;

  // A new size starts afresh: the previous cell contents are not kept, and
  // the buffers start out zero (no cells, no data) rather than undefined.
  release_buffers();
  const std::size_t surface = static_cast<std::size_t>(xMax) * static_cast<std::size_t>(yMax);
  pBuffer = static_cast<char *>(std::malloc(surface + 1));
  wbuf = static_cast<char *>(std::calloc(KV_CELLS, 1));
  wdbuf = static_cast<char *>(std::calloc(KV_CELLS, 1));
  temp_buffer = static_cast<char *>(std::calloc(KV_CELLS, 1));
  if (!pBuffer || !wbuf || !wdbuf || !temp_buffer) {
    release_buffers();
    Beep();
    WinMessageBox(HWND_DESKTOP, hwnd, "Insufficent window memory.", "KORVANE", 0, MB_CANCEL | MB_ERROR);
    xMax = yMax = 0;
    return 0;
  }
  std::memset(pBuffer, ' ', surface);
  pBuffer[surface] = '\0';
  xCursor = yCursor = 0;

  if (WinQueryFocus(HWND_DESKTOP) == hwnd) {
    WinDestroyCursor(hwnd);
    create_frame_cursor(hwnd, 0, cyClient - cyChar);
  }
  return screen_mode_is(ScreenMode::kProtected) ? restore_cursor(hwnd) : 0;
}

MRESULT on_set_focus(HWND hwnd, MPARAM mp2) {
  if (SHORT1FROMMP(mp2))
    create_frame_cursor(hwnd, static_cast<LONG>(xCursor) * cxChar,
                        static_cast<LONG>(cyClient) - (yCursor + 1) * cyChar);
  else WinDestroyCursor(hwnd);
  return screen_mode_is(ScreenMode::kProtected) ? restore_cursor(hwnd) : 0;
}

MRESULT on_destroy() {
  release_buffers();
  return 0;
}

}  // namespace korvane
