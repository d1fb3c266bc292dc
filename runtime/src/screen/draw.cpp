// The drawing primitives: characters, strings, formatted text and blank
// rectangles at cells, in the colour pair of init_pair.
#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "painter.h"

using kv::screen::CellPainter;

extern "C" {

void init_pair(LONG fore, LONG back) {
  fore_colour = fore;
  back_colour = back;
}

void mvaddch(HWND hwnd, int row, int col, char ch) {
  CellPainter painter(hwnd);
  painter.text(row, col, &ch, 1);
}

void mvaddstr(HWND hwnd, int row, int col, char *lpstring) {
  CellPainter painter(hwnd);
  if (lpstring != nullptr) painter.text(row, col, lpstring, static_cast<LONG>(std::strlen(lpstring)));
}

void mvprintw(HWND hwnd, int row, int col, char *format, ...) {
  std::array<char, 128> text{};
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);  // cuts at 127 characters
    va_end(args);
  }
  mvaddstr(hwnd, row, col, text.data());
}

void fill_area(HWND hwnd, int from_row, int to_row, int from_col, int to_col) {
  if (to_row < from_row || to_col < from_col) return;
  // One string of blanks per row paints the same cells as one blank per
  // cell, at a fraction of the calls.
  static const std::array<char, 256> blanks = [] {
    std::array<char, 256> b{};
    b.fill(' ');
    return b;
  }();
  CellPainter painter(hwnd);
  for (int row = from_row; row <= to_row; ++row) {
    for (int col = from_col; col <= to_col; col += static_cast<int>(blanks.size())) {
      const int count = std::min(to_col - col + 1, static_cast<int>(blanks.size()));
      painter.text(row, col, blanks.data(), count);
    }
  }
}

void clear(HWND hwnd) {
  WinShowCursor(hwnd, FALSE);
  init_pair(CLR_BLACK, CLR_DARKCYAN);
  fill_area(hwnd, 0, 23, 0, 79);
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, 24, 27, 0, 79);
  hom_cur(hwnd);
  WinShowCursor(hwnd, TRUE);
}

void wmove(HWND hwnd, int row, int col) {
  WinCreateCursor(hwnd, static_cast<LONG>(col) * cxChar, static_cast<LONG>(cyClient) - (row + 1) * cyChar, 0, 0,
                  CURSOR_SETPOS, nullptr);
  WinQueryWindowRect(hwnd, &extern_rcl);
  WinShowCursor(hwnd, TRUE);
}

void Beep(void) { WinAlarm(HWND_DESKTOP, WA_ERROR); }

}  // extern "C"
