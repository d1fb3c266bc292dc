// The client window procedure: the character screen of 80 by 25 cells, the
// splash at the shell's default size, the keys of the grid and the menu
// commands.
#include <cstdlib>
#include <cstring>

#include "generator.h"
#include "headers_dialog.h"
#include "korvane/screen.h"
#include "messages.h"
#include "part_app.h"
#include "path_file_dialog.h"
#include "shell.h"

namespace part {
namespace {

// The screen mode blink during start-up and in the grid.
enum ScreenMode : int { kStartUp = -2, kSplash = -1, kGrid = 0 };

constexpr int IDM_WHITE = 30;
constexpr LONG kBackground[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
constexpr int kCurrentBackground = IDM_WHITE;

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

void draw_splash(HWND hwnd) {
  WinShowCursor(hwnd, FALSE);
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, 6, 11, 11, 51);
  mvaddstr(hwnd, 11, 15, "Point-and-click at upper-right corner");
  init_pair(CLR_BLACK, CLR_CYAN);
  fill_area(hwnd, 5, 10, 10, 50);
  mvaddstr(hwnd, 6, 20, "Project for KORVANE");
  mvaddstr(hwnd, 7, 25, "Version 1.0");
  mvaddstr(hwnd, 8, 13, "Writes the C program of a form file");
  mvaddstr(hwnd, 9, 17, "Maximise, then File-Open");
  blink = kSplash;
}

MRESULT on_paint(HWND hwnd) {
  RECTL rcl{};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  GpiSavePS(hps);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  WinQueryWindowRect(hwnd, &rcl);
  WinFillRect(hps, &rcl, kBackground[kCurrentBackground - IDM_WHITE]);
  if (blink >= kGrid) {
    GpiRestorePS(hps, -1);
    WinEndPaint(hps);
    return 0;
  }
  if (blink == kStartUp && xMax == 61 && yMax == 15) draw_splash(hwnd);
  if (blink == kSplash && xMax == 80 && yMax == 25) {
    WinShowCursor(hwnd, FALSE);
    clear(hwnd);
    dspClock(hwnd, TRUE);
    blink = kGrid;
  }
  GpiRestorePS(hps, -1);
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, LCID_FIXEDFONT);
  WinEndPaint(hps);
  if (blink >= kGrid) {
    WinShowCursor(hwnd, FALSE);
    hom_cur(hwnd);
    WinShowCursor(hwnd, TRUE);
  }
  return 0;
}

MRESULT restore(HWND hwnd) {
  WinShowCursor(hwnd, FALSE);
  wmove(hwnd, cur_row, cur_col);
  WinShowCursor(hwnd, TRUE);
  return 0;
}

MRESULT home(HWND hwnd) {
  WinShowCursor(hwnd, FALSE);
  hom_cur(hwnd);
  WinShowCursor(hwnd, TRUE);
  return 0;
}

// One key of the grid; false when it is not one of the keys below.
bool grid_key(HWND hwnd, const CHRMSG &m) {
  if (m.fs & KC_VIRTUALKEY) {
    switch (m.vkey) {
      case VK_BREAK:
      case VK_PAUSE:
      case VK_SCRLLOCK:
      case VK_NUMLOCK:
      case VK_SYSRQ:
      case VK_PAGEUP:
      case VK_PAGEDOWN:
      case VK_INSERT: restore(hwnd); return true;
      case VK_PRINTSCRN: home(hwnd); return true;
      case VK_ESC:
        clrhdln(hwnd);
        WinShowCursor(hwnd, TRUE);
        Beep();
        home(hwnd);
        return true;
      case VK_SPACE: spc_bar(hwnd); return true;
      case VK_BACKSPACE:
      case VK_LEFT: cur_lft(hwnd); return true;
      case VK_TAB: tab_hor(hwnd); return true;
      case VK_BACKTAB: return true;
      case VK_ENTER:
      case VK_NEWLINE:
        WinShowCursor(hwnd, FALSE);
        cur_dwn(hwnd);
        return true;
      case VK_DOWN: cur_dwn(hwnd); return true;
      case VK_UP: cur_up(hwnd); return true;
      case VK_RIGHT: cur_rgt(hwnd); return true;
      case VK_HOME: hom_cur(hwnd); return true;
      case VK_DELETE:
        WinShowCursor(hwnd, FALSE);
        del_lne(hwnd);
        WinShowCursor(hwnd, TRUE);
        home(hwnd);
        return true;
      default:
        if (m.vkey >= VK_F1 && m.vkey <= VK_F12) {
          restore(hwnd);
          return true;
        }
        break;
    }
  }
  if (m.fs & (KC_CHAR | KC_DEADKEY)) {
    const int ch = m.chr;
    if (ch >= 0x20 && ch <= 0x7e) {
      WinShowCursor(hwnd, FALSE);
      const bool key_cell = buf(cur_row, cur_col) >= 25 && buf(cur_row, cur_col) <= 31;
      if (blink == kGrid) {
        buf(cur_row, cur_col) = static_cast<char>(ch);
        init_pair(CLR_DARKBLUE, CLR_DARKCYAN);
      } else {
        dbuf(cur_row, cur_col) = static_cast<char>(ch);
        init_pair(CLR_BLACK, key_cell ? CLR_CYAN : CLR_WHITE);
      }
      mvaddch(hwnd, cur_row, cur_col, static_cast<char>(ch));
      nxt_cur(hwnd);
      WinShowCursor(hwnd, TRUE);
    } else {
      wmove(hwnd, cur_row, cur_col);
    }
    return true;
  }
  return false;
}

MRESULT on_char(HWND hwnd) {
  const CHRMSG m = *CHARMSG(&msg);
  if (xMax == 0 || yMax == 0) return 0;
  if (m.fs & (KC_KEYUP | KC_INVALIDCHAR)) return 0;
  if (m.fs & KC_INVALIDCOMP) {
    xCursor = (xCursor + 1) % xMax;
    if (xCursor == 0) yCursor = (yCursor + 1) % yMax;
    WinAlarm(HWND_DESKTOP, WA_ERROR);
  }
  for (int i = 0; i < m.cRepeat && blink >= kGrid; ++i) grid_key(hwnd, m);
  WinCreateCursor(hwnd, cxChar * xCursor, cyClient - cyChar * (1 + yCursor), 0, 0, CURSOR_SETPOS, nullptr);
  return 0;
}

MRESULT on_command(HWND hwnd, MPARAM mp1) {
  switch (SHORT1FROMMP(mp1)) {
    case IDM_WINDOWINTERNAL_WIN_FILE_OPEN:
      run_path_file_dialog(hwnd);
      if (gen().phase != GenPhase::members) return 0;
      [[fallthrough]];
    case IDM_WINDOWINTERNAL_WIN_FILE_EXIT:
      Beep();
      WinSendMsg(hwnd, WM_CLOSE, nullptr, nullptr);
      return 0;
    case IDM_WINDOWINTERNAL_WIN_HEADERS_STRUCT: run_headers_dialog(hwnd); return 0;
    default: return 0;
  }
}

}  // namespace
}  // namespace part

MRESULT EXPENTRY WindowINTERNAL_WINWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  using namespace part;
  switch (msg) {
    case WM_CREATE: return on_create(hwnd);
    case WM_SIZE: return on_size(hwnd, mp2);
    case WM_PAINT: return on_paint(hwnd);
    case WM_CHAR: return on_char(hwnd);
    case WM_COMMAND: return on_command(hwnd, mp1);
    case WM_MOUSEMOVE: return 0;
    case WM_DESTROY: release_buffers(); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
