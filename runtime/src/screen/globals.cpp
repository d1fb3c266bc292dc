// The process-wide state of the character screen. The library defines it
// because generated programs declare it extern and link against us; the
// program's window procedure keeps the sizes and buffers current.
#include "korvane/screen.h"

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
int blink = -2;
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
