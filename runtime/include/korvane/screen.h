/* The character screen of the runtime library: the cell buffers, cell
 * geometry, colours and fonts, the drawing primitives, the form cursor and
 * its movement, the clock and date lines and the calendar.
 *
 * The client window is a screen of 80 columns by 25 lines of cells of the
 * monospaced font, plus two lines below, addressed (row, column) from the top
 * left:
 *   row 0       head line (status texts at its right end)
 *   rows 1-23   form area
 *   row 24      time of day at column 0, prompts
 *   row 25      date at column 0
 *   row 26      message line (key help)
 *   row 27      cleared with the others, otherwise unused
 * The form grid is rows 0..23 by columns 0..78; screen column 79 holds no
 * cell. Cell (r, c) of a cell buffer is byte r * max_col + c.
 *
 * Every drawing call is self-contained: it gets a presentation space, selects
 * the monospaced font, paints in the colour pair set by init_pair and
 * releases the space again. Nothing is kept for repainting.
 *
 * Compiles as C99 and as C++; the names have C linkage because generated
 * programs call them. */
#pragma once

#include <os2def.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Geometry of the form grid and stride of the cell buffers. */
#ifndef max_row
#define max_row 24
#endif
#ifndef max_col
#define max_col 79
#endif
#define KV_CELLS (max_row * max_col) /* 1896 bytes per cell buffer */

/* Rows of the screen below the form area. */
#define ROW_HEAD 0
#define ROW_CLOCK 24
#define ROW_DATE 25
#define ROW_MESSAGE 26
#define ROW_LAST 27

/* Font faces and sizes of the font match table. */
#define FONTFACE_SYSTEM 0 /* "System Proportional" */
#define FONTFACE_MONO 1   /* "System Monospaced"   */
#define FONTFACE_COUR 2   /* "Courier"             */
#define FONTFACE_HELV 3   /* "Helv"                */
#define FONTFACE_TIMES 4  /* "Tms Rmn"             */
#define FONTFACE_COUNT 5
#define FONTSIZE_8 0 /* sizes in decipoints: 80 100 120 140 180 240 */
#define FONTSIZE_10 1
#define FONTSIZE_12 2
#define FONTSIZE_14 3
#define FONTSIZE_18 4
#define FONTSIZE_24 5
#define FONTSIZE_COUNT 6
#ifndef LCID_FIXEDFONT
#define LCID_FIXEDFONT 1L
#endif

/* ---- Process-wide state (zero at load unless stated) ------------------ */

/* Cell buffers of max_row * max_col bytes, allocated by the program's window
 * size handling: cell types, typed data, a spare copy of the types. */
extern char *wbuf;
extern char *wdbuf;
extern char *temp_buffer;
/* The window's plain typing surface, xMax * yMax + 1 bytes, cell (x, y) at
 * x + y * xMax. */
extern char *pBuffer;

/* Cell metrics of the monospaced font, client size in pixels and in cells,
 * the typewriter cursor. Kept current by the program's window procedure. */
extern INT cxChar, cyChar, cyDesc;
extern INT cxClient, cyClient;
extern INT xMax, yMax;
extern INT xCursor, yCursor;

/* The form cursor: where the next typed character goes. */
extern int cur_row, cur_col;

/* Screen mode: -2 start-up (initial), -1 menu state, 0 unprotected mode
 * (designing a form), 1 protected mode (data entry). C++ code uses the
 * names of kv/screen_mode.h. */
extern int blink;
/* The program's activity (0 no form file, 1 form list, 2 form design, 3-4
 * naming files, 5 index listing, 6-13 repair mode, 14-15 step programs,
 * 9999 data entry ready), read by dspClock. C++ code uses the names of
 * kv/task_mode.h. */
extern int task_mode;
/* The pending command a left click confirms in the ready state. */
extern int AUTO;
/* The current step statement code and the step counter of step programs;
 * 0 while no step is in progress. Written by the step interpreter and the
 * statement entry, read by dspClock and data entry. */
extern int step_code;
extern int step_count;

/* Copy of the client rectangle, refreshed by wmove. */
extern RECTL extern_rcl;

/* The colour pair of the following drawing calls (colour table indexes). */
extern LONG fore_colour, back_colour;

/* lMatch of the device font per face and size; 0 where none was found. */
extern LONG font_match[FONTFACE_COUNT][FONTSIZE_COUNT];

/* ---- Drawing (the window handle first; nothing returned) --------------- */

void init_pair(LONG fore, LONG back);
void mvaddch(HWND hwnd, int row, int col, char ch);
void mvaddstr(HWND hwnd, int row, int col, char *lpstring);
/* printf-style; the result is cut to 127 characters. */
void mvprintw(HWND hwnd, int row, int col, char *format, ...);
/* A blank in every cell of the rectangle, bounds inclusive. */
void fill_area(HWND hwnd, int from_row, int to_row, int from_col, int to_col);
/* Paints the form area dark cyan and rows 24-27 black, then homes the form
 * cursor. The cell buffers are not touched. */
void clear(HWND hwnd);
/* Moves the window's text cursor to a cell and shows it; cur_row/cur_col
 * stay as they are. */
void wmove(HWND hwnd, int row, int col);
/* The system error alarm. */
void Beep(void);

/* ---- Fonts ------------------------------------------------------------- */

VOID GetCharXY(HPS hps, INT *pcxChar, INT *pcyChar, INT *pcyDesc);
BOOL ImfQueryFonts(HPS hps);
LONG toCreateLogFont(HPS hps, LONG lLcid, INT idFace, INT idSize, USHORT fsSelection);

/* ---- The form cursor --------------------------------------------------- */

void hom_cur(HWND hwnd); /* to the first position (the first field) */
void nxt_cur(HWND hwnd); /* advance after a typed character */
void cur_rgt(HWND hwnd); /* Right */
void cur_lft(HWND hwnd); /* Left and Backspace */
void cur_dwn(HWND hwnd); /* Down and Enter */
void cur_up(HWND hwnd);  /* Up */
void tab_hor(HWND hwnd); /* Tab */
void spc_bar(HWND hwnd); /* Space */
void del_lne(HWND hwnd); /* Delete */
/* Stores and draws one printable character at the form cursor: a label
 * character in unprotected mode, field data otherwise. */
void which_cyan(HWND hwnd, char chr);

/* ---- Status lines, clock and calendar ---------------------------------- */

/* Reads the clock; with flg non-zero shows the time at (24, 0) and the date
 * at (25, 0). */
void dspClock(HWND hwnd, int flg);
/* The month's calendar box with `day` marked, placed by (row, col); returns
 * 1, or 0 when the month is not 1..12 or the day is beyond the month. */
int calendar(HWND hwnd, int month, int day, int year, int row, int col);
/* Draws the month name and the four-digit year at (row, col) and returns
 * the month name ("??? " for a month not 1..12). */
const char *calendar_title(HWND hwnd, int month, int year, int row, int col);
/* Clear the head line (row 0) and the message line (row 26). */
void clrhdln(HWND hwnd);
void clrmes(HWND hwnd);

/* The local time of the last clock reading, kept for the welcome screen's
 * calendar, and the weekday of the calendar's marked day (0 Sunday .. 6
 * Saturday). The date line works its weekday out from the date it shows. */
extern struct tm clock_tm;
extern int today_weekday;

#ifdef __cplusplus
}

/* Cell access for C++ code: buf(r, c), dbuf(r, c), spare(r, c) and
 * GAUSS(x, y), usable on both sides of an assignment. C code gets the
 * same names as macros. */
inline char &buf(int row, int col) { return wbuf[row * max_col + col]; }
inline char &dbuf(int row, int col) { return wdbuf[row * max_col + col]; }
inline char &spare(int row, int col) { return temp_buffer[row * max_col + col]; }
inline char &GAUSS(int x, int y) { return pBuffer[y * xMax + x]; }

// Drawing string literals from C++ code.
inline void mvaddstr(HWND hwnd, int row, int col, const char *text) {
  mvaddstr(hwnd, row, col, const_cast<char *>(text));
}

namespace kv::screen {
// The client window's set-up, shared by the programs' window procedures.
// Selects the monospaced font (System Monospaced, 10 points) in hps just
// long enough to read cxChar, cyChar and cyDesc; false, with the metrics
// untouched, where the device has no such font.
bool load_cell_metrics(HPS hps);
// Takes a new client size in pixels (cxClient, cyClient) and in cells
// (xMax, yMax) and allocates the cell buffers afresh: pBuffer blank, the
// others zero, the typewriter cursor home. False when memory ran out: then
// there are no buffers and no cells.
bool size_cell_buffers(INT width, INT height);
// Frees the cell buffers size_cell_buffers allocated and leaves the
// pointers null.
void release_cell_buffers();

// How a window procedure's command ends: the text cursor hidden, moved to
// the form cursor (restore_cursor) or home through hom_cur (home_cursor),
// and shown again. Both return 0, the message's result.
MRESULT restore_cursor(HWND hwnd);
MRESULT home_cursor(HWND hwnd);

// Makes dspClock read this local time instead of the system clock (for
// tests); a null pointer returns to the system clock.
void set_clock_override(const struct tm *local_time);
}  // namespace kv::screen
#else
#define buf(row, col) (*(wbuf + (row)*max_col + (col)))
#define dbuf(row, col) (*(wdbuf + (row)*max_col + (col)))
#define spare(row, col) (*(temp_buffer + (row)*max_col + (col)))
#define GAUSS(x, y) (*(pBuffer + (y)*xMax + (x)))
#endif
