/*
 * Draws the shadowed title box and handles the creation and sizing of a Presentation Manager
 * client window. Creation loads the cell metrics of the font, and sizing fits the cell buffers to
 * the new client area and then renews the cursor, whose size comes from the cell.
 */
#include "kv/app_shell.h"

#include "korvane/screen.h"
#include "kv/screen_mode.h"

namespace kv::shell {

void draw_shadowed_box(HWND hwnd, const ShadowedBox &box) {
  const auto fill = [hwnd](const CellArea &a) { fill_area(hwnd, a.from_row, a.to_row, a.from_col, a.to_col); };
  init_pair(CLR_WHITE, CLR_BLACK);
  // The shadow is painted before the box, which then covers all of it but the edge that sticks
  // out.
  fill(box.shadow);
  mvaddstr(hwnd, box.shadow_line.row, box.shadow_line.col, box.shadow_line.text);
  init_pair(box.fore, box.back);
  fill(box.box);
  for (const BoxLine &line : box.lines) mvaddstr(hwnd, line.row, line.col, line.text);
}

void draw_title_box(HWND hwnd, LONG back, std::span<const BoxLine, 4> lines) {
  WinShowCursor(hwnd, FALSE);
  // The box spans rows 5 to 10 and columns 10 to 50, its shadow one cell further down and right.
  // Row 11 therefore stays visible and carries the hint, whose 37 characters end at column 51.
  draw_shadowed_box(hwnd, {.shadow = {6, 11, 11, 51},
                           .shadow_line = {11, 15, "Point-and-click at upper-right corner"},
                           .fore = CLR_BLACK,
                           .back = back,
                           .box = {5, 10, 10, 50},
                           .lines = lines});
  set_screen_mode(ScreenMode::kMenu);
}

MRESULT create_client(HWND hwnd, const char *program) {
  WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU);
  HPS hps = WinGetPS(hwnd);
  const bool have_font = kv::screen::load_cell_metrics(hps);
  WinReleasePS(hps);
  if (!have_font) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Cannot find the System Monospaced font.", program, 0, MB_OK | MB_ERROR);
    return MRFROMSHORT(1);  // the window is not created
  }
  return 0;
}

bool size_client(HWND hwnd, MPARAM mp2, const char *program) {
  if (!kv::screen::size_cell_buffers(SHORT1FROMMP(mp2), SHORT2FROMMP(mp2))) {
    Beep();
    WinMessageBox(HWND_DESKTOP, hwnd, "Insufficent window memory.", program, 0, MB_CANCEL | MB_ERROR);
    return false;
  }
  // Only the window with the focus renews the cursor, since the system has just one. The y axis
  // runs upward, so cyClient - cyChar is the top text line: 400 - 16 gives 384.
  if (WinQueryFocus(HWND_DESKTOP) == hwnd) {
    WinDestroyCursor(hwnd);
    create_frame_cursor(hwnd, 0, cyClient - cyChar);
  }
  return true;
}

void create_frame_cursor(HWND hwnd, LONG x, LONG y) {
  RECTL client{};
  WinQueryWindowRect(hwnd, &client);
  WinCreateCursor(hwnd, x, y, cxChar, cyChar, CURSOR_FRAME, &client);
  WinShowCursor(hwnd, xMax > 0 && yMax > 0);
  extern_rcl = client;
}

}  // namespace kv::shell
