// Painting: the splash at the shell's default size of 61 by 15 cells, the
// character grid once the window measures 80 by 25. The grid itself is not
// redrawn from the buffers.
#include "korvane/screen.h"
#include "kv/app_shell.h"
#include "kv/screen_mode.h"
#include "window.h"

namespace part {
namespace {

// Answers the paint message and moves blink through its states: kStartUp draws the splash at
// exactly 61 by 15 cells, and kSplash gives way to the cleared grid at exactly 80 by 25. From
// kGrid on, a paint fills the background and returns early.
constexpr int IDM_WHITE = 30;
constexpr LONG kBackground[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
constexpr int kCurrentBackground = IDM_WHITE;

// The splash's lines, black on cyan.
constexpr kv::shell::BoxLine kSplash[] = {{6, 20, "Project for KORVANE"},
                                          {7, 25, "Version 1.0"},
                                          {8, 13, "Writes the C program of a form file"},
                                          {9, 17, "Maximise, then File-Open"}};

void draw_splash(HWND hwnd) { kv::shell::draw_title_box(hwnd, CLR_CYAN, kSplash); }

}  // namespace

MRESULT on_paint(HWND hwnd) {
  RECTL rcl{};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  GpiSavePS(hps);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  WinQueryWindowRect(hwnd, &rcl);
  WinFillRect(hps, &rcl, kBackground[kCurrentBackground - IDM_WHITE]);
  if (kv::form_on_screen()) {
    GpiRestorePS(hps, -1);
    WinEndPaint(hps);
    return 0;
  }
  if (kv::screen_mode_is(kv::ScreenMode::kStartUp) && xMax == 61 && yMax == 15) draw_splash(hwnd);
  if (kv::screen_mode_is(kv::ScreenMode::kMenu) && xMax == 80 && yMax == 25) {
    WinShowCursor(hwnd, FALSE);
    clear(hwnd);
    dspClock(hwnd, TRUE);
    kv::set_screen_mode(kv::ScreenMode::kUnprotected);
  }
  GpiRestorePS(hps, -1);
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, LCID_FIXEDFONT);
  WinEndPaint(hps);
  if (kv::form_on_screen()) {
    WinShowCursor(hwnd, FALSE);
    hom_cur(hwnd);
    WinShowCursor(hwnd, TRUE);
  }
  return 0;
}

}  // namespace part
