// The process-wide state of the character screen. The library defines it
// because generated programs declare it extern and link against us; the
// program's window procedure keeps the sizes and buffers current.
#include "korvane/screen.h"
#include "kv/screen_mode.h"
#include "kv/task_mode.h"
#include "process_state.h"
#include "screen_state.h"

extern "C" {

// Cell buffers: allocated and released by the program's window size handling.
char *wbuf = nullptr;
char *wdbuf = nullptr;
char *temp_buffer = nullptr;
char *pBuffer = nullptr;

// Cell metrics, client size and typewriter cursor (window procedure).
INT cxChar = 0, cyChar = 0, cyDesc = 0;
INT cxClient = 0, cyClient = 0;
INT xMax = 0, yMax = 0;
INT xCursor = 0, yCursor = 0;

// Form cursor (cursor functions, data entry, designer).
int cur_row = 0, cur_col = 0;

// Screen mode, activity and pending command (window procedure).
int blink = static_cast<int>(kv::ScreenMode::kStartUp);
int task_mode = 0;
int AUTO = 0;

// Step programs (statement entry and interpreter).
int step_code = 0;
int step_count = 0;

RECTL extern_rcl = {0, 0, 0, 0};

// Colour pair of the drawing primitives (init_pair).
LONG fore_colour = 0, back_colour = 0;

// Font match table (ImfQueryFonts).
LONG font_match[FONTFACE_COUNT][FONTSIZE_COUNT] = {};

// Clock line and calendar (dspClock, calendar).
struct tm clock_tm = {};
int today_weekday = 0;

}  // extern "C"

namespace kv::screen {
ScreenState g_screen;
}

void kv::reset::screen() {
  kv::screen::release_cell_buffers();
  kv::screen::g_screen = kv::screen::ScreenState{};
  cxChar = cyChar = cyDesc = 0;
  cxClient = cyClient = 0;
  xMax = yMax = 0;
  xCursor = yCursor = 0;
  cur_row = cur_col = 0;
  blink = static_cast<int>(kv::ScreenMode::kStartUp);
  kv::set_mode(kv::TaskMode::kNoFormFile);
  AUTO = 0;
  step_code = step_count = 0;
  extern_rcl = RECTL{0, 0, 0, 0};
  fore_colour = back_colour = 0;
  for (auto &face : font_match)
    for (LONG &match : face) match = 0;
  clock_tm = tm{};
  today_weekday = 0;
}
