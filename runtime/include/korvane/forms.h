/* Forms: the entry checks run before a record is stored, the form file that
 * holds the layouts of up to 17 forms, and the layout check of a designed
 * form. Everything works on the cell buffers wbuf/wdbuf/temp_buffer of the
 * screen (korvane/screen.h) with the cell codes of korvane/cells.h.
 *
 * Form file layout (no header): form n (1..17) occupies the 1920 bytes from
 * (n - 1) * 1920. A form record is 24 rows of 80 bytes; byte c (0..78) of row
 * r is the type byte of cell (r, c); byte 79 repeats the type byte of cell
 * (r + 1, 0) (a blank for row 23) and is ignored by the reader. Bytes past
 * the end of the file read as blanks, so an unwritten slot is a form of 1896
 * blank label cells. Format: docs/formats.md#form-file.
 *
 * Compiles as C99 and as C++; the names have C linkage because generated
 * programs call them. */
#pragma once

#include <os2def.h>

#include "korvane/screen.h"
#include "korvane/status_codes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FORM_SLOTS 17     /* forms in one form file */
#define FORM_BYTES 1920   /* one stored form: 24 rows of 80 bytes */
#define FORM_ROW_BYTES 80 /* a stored row: 79 cells and one spare byte */
#define KEY_FIELDS_MAX 20 /* one index per key field, 20 indexes */
#define KEY_CELLS_MAX 77  /* longest key text that fits indexKey */

/* A form's own number stands as two digits in cells (0, 0) and (0, 1), its
 * referential form number in cells (23, 77) and (23, 78). The form's cell
 * offsets in the cell buffers and in a stored form (80-byte rows). */
#define FORM_NUMBER_ROW 0
#define FORM_NUMBER_COL 0
#define FORM_NUMBER_CELL (FORM_NUMBER_ROW * max_col + FORM_NUMBER_COL)
#define REFERENCE_ROW 23
#define REFERENCE_COL 77
#define REFERENCE_CELL (REFERENCE_ROW * max_col + REFERENCE_COL)          /* 1894 */
#define REFERENCE_STORED (REFERENCE_ROW * FORM_ROW_BYTES + REFERENCE_COL) /* 1917 */

/* ---- Process-wide state ------------------------------------------------ */

extern int errcde;           /* status of the last library call */
extern char fmname[max_col]; /* path of the form file, NUL-terminated */
extern int FPT;              /* byte offset of the current form in the form file */
extern int form_number;      /* 1..17: the number FPT was last computed from */
/* The End-of-data position found by the last form_rd: the cell after the
 * last field cell (eod_col may be 79, which is column 0 of the next row). */
extern int eod_row, eod_col;
/* 1 when the last form_rd met a field cell; also set by form_chk. */
extern int form_has_fields;

/* ---- Entry checks (run in this order before a record is stored) -------- */

/* Entry codes of check_entries. */
#define ENTRY_ALPHA KV_ENTRY_ALPHA
#define ENTRY_NAME KV_ENTRY_NAME
#define ENTRY_NUMBER KV_ENTRY_NUMBER
#define ENTRY_ALPNUM KV_ENTRY_ALPNUM
#define ENTRY_ASCII KV_ENTRY_ASCII
#define ENTRY_YEAR KV_ENTRY_YEAR
#define ENTRY_MONTH KV_ENTRY_MONTH
#define ENTRY_DAY KV_ENTRY_DAY

/* Checks every field's data against its type; 0, or the first entry code met
 * (also in errcde) with cur_row/cur_col on the offending cell. */
int check_entries(HWND hwnd);
/* Replaces the type bytes of every empty field by its field marks. */
void mark_blank_fields(void);
/* Aligns every unmarked field to its side, redraws it, restores wbuf from
 * temp_buffer and puts the End-of-data marker back. */
void justify_fields(HWND hwnd);
/* justify_fields without drawing anything: the buffers as it leaves them. */
void align_fields(void);

/* ---- Form file -------------------------------------------------------- */

/* Sets FPT from form_number when it is 1..17 (else FPT stays). */
void form_fpt(void);
/* Loads and draws the form at FPT of fmname: 0, -1 open, -2 file pointer,
 * -3 lock, -4 unlock, -5 the read itself failed (also in errcde). */
int form_rd(HWND hwnd);
/* Stores wbuf as the form at FPT of fmname; same results (-5: the write
 * failed or was short). */
int form_wr(HWND hwnd);

/* ---- Layout check ----------------------------------------------------- */

/* Layout code of a key field wider than the 77 characters an index key holds. */
#define LAYOUT_KEY_TOO_WIDE KV_LAYOUT_KEY_TOO_WIDE
/* Checks the layout in wbuf/wdbuf: 0, or a layout code (also in errcde) with
 * cur_row/cur_col on the offending cell. */
int form_chk(HWND hwnd);

/* What the Form-Build command shows for LAYOUT_KEY_TOO_WIDE (MB_OK | MB_ERROR,
 * after Beep); the cursor then goes to the key field's 78th cell. */
#define LAYOUT_KEY_TOO_WIDE_TEXT "A key field holds at most 77 cells. Point-and-click Form-Field-NULL to shorten it."
#define LAYOUT_KEY_TOO_WIDE_TITLE "Error: key field too long."

#ifdef __cplusplus
}
#endif
