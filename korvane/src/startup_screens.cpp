// Painting: the title box at the shell's default size, the welcome screen
// with the calendar when maximised. Nothing is redrawn from the buffers;
// a paint in protected or unprotected mode leaves the area white.
#include "handlers.h"
#include "korvane/screen.h"
#include "kv/app_shell.h"

namespace korvane {
namespace {

constexpr LONG kPaperWhite = 0xFFFFFF;

bool window_is(int columns, int rows) { return xMax == columns && yMax == rows; }

// The title box's lines, black on green.
constexpr kv::shell::BoxLine kTitle[] = {{6, 17, "KORVANE for IBM OS/2 - PM"},
                                         {7, 25, "Version 1.1"},
                                         {8, 10, "  Forms, records and indexes on screen"},
                                         {9, 21, "Maximise to begin"}};

// The welcome box, white on blue, over its shadow with the hint at the File menu.
constexpr kv::shell::BoxLine kWelcome[] = {{10, 19, "Welcome to KORVANE for PM"}};
constexpr kv::shell::ShadowedBox kWelcomeBox = {
    {10, 12, 19, 47}, {12, 23, "Point-and-click File menu"}, CLR_WHITE, CLR_BLUE, {9, 11, 18, 46}, kWelcome};

void draw_title_box(HWND hwnd) { kv::shell::draw_title_box(hwnd, CLR_GREEN, kTitle); }

void draw_welcome_screen(HWND hwnd) {
  WinShowCursor(hwnd, FALSE);
  kv::shell::draw_shadowed_box(hwnd, kWelcomeBox);
  dspClock(hwnd, 0);  // reads the clock for the calendar
  calendar(hwnd, clock_tm.tm_mon + 1, clock_tm.tm_mday, clock_tm.tm_year + 1900, 3, 60);
  reset_related_forms();
  release_index_buffer();
  set_mode(TaskMode::kNoFormFile);
}

}  // namespace

void show_welcome_again(HWND hwnd) {
  if (window_is(80, 25) && screen_mode_is(ScreenMode::kMenu)) draw_welcome_screen(hwnd);
}

MRESULT on_paint(HWND hwnd) {
  RECTL invalid{};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &invalid);
  GpiSavePS(hps);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  WinFillRect(hps, &invalid, kPaperWhite);

  if (form_on_screen()) {
    GpiRestorePS(hps, -1);
    WinEndPaint(hps);
    return 0;
  }
  if (screen_mode_is(ScreenMode::kMenu) && window_is(61, 15)) {
    // Back at the start-up size after the welcome screen. The paint ends
    // before the box is shown, so the box's own loop sees a valid window.
    GpiRestorePS(hps, -1);
    WinEndPaint(hps);
    WinMessageBox(HWND_DESKTOP, hwnd, "Point-and-click File-Exit bar", "Bye! Bye!", 0, MB_OK | MB_INFORMATION);
    return 0;
  }
  if (screen_mode_is(ScreenMode::kStartUp) && window_is(61, 15)) draw_title_box(hwnd);
  if (screen_mode_is(ScreenMode::kMenu) && window_is(80, 25)) draw_welcome_screen(hwnd);

  GpiRestorePS(hps, -1);
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, LCID_FIXEDFONT);
  WinEndPaint(hps);
  return screen_mode_is(ScreenMode::kProtected) ? restore_cursor(hwnd) : 0;
}

}  // namespace korvane
