/* The declarations that generated programs make of the library's globals and
 * functions, as their header writes them, beside the library's own headers:
 * a declaration that disagrees with the library's fails to compile here, and
 * one the library does not define fails to link (kv_generated_externs takes
 * the address of each). */
#include <os2.h>

#include "korvane/dates.h"
#include "korvane/forms.h"
#include "korvane/index.h"
#include "korvane/program.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "korvane/status.h"

// Nothing here does any work at run time; the checks happen while the file is compiled and linked.
// C lets a name be declared again if the types are compatible, so each declaration is compared
// with the one the headers above have already brought into scope. The definitions further down
// supply what the library expects from a program, so that the link can succeed. The table at the
// end then turns the declared names into real references, and its count lets a test walk it.
extern char *pBuffer;  // screen buffer
extern char *wbuf;     // screen type buffer
extern char *wdbuf;    // screen data buffer
extern char *temp_buffer;
extern INT xMax;
// xMax is declared a second time here, which C allows as long as both types agree.
extern INT cxClient, cyClient, cxChar, cyChar, cyDesc, xCursor, yCursor, xMax, yMax;
extern int errcde, FPT, cur_row, cur_col, blink, AUTO, k_cnt, last_ln, TARGET;
// int and long are different types in C even where both have four bytes, so the library has to say
// long for these as well, not a typedef of int.
extern long slot;
extern RECTL extern_rcl;
extern long savenodeads, savecurnoads, savenoads;

// The length is part of an array's type: a library array of another size, or a pointer in its
// place, is a conflict. With max_col at 79, fmname has 79 bytes and indexKey 78.
extern char fmname[max_col];        // form file name
extern char indexKey[max_col - 1];  // indexkey

// Array elements need a complete type, so the headers have to define these structures in full and
// not just name them.
extern INDEX Korvane[_NFILE];
extern struct ISAM RDBMS[_NFILE];
extern struct DRec CurDat[MXFILS];
extern struct dfile CurDHdr[MXFILS];
extern AVL_TREE *B_tree;

extern void Beep(void);
extern void init_pair(LONG fore, LONG back);
extern void wmove(HWND hwnd, int row, int col);
extern void mvaddch(HWND hwnd, int row, int col, char ch);
// The text parameter is a plain char pointer. If the library's header took a const char pointer,
// the two declarations would conflict, because qualifiers behind a pointer count.
extern void mvaddstr(HWND hwnd, int row, int col, char *lpstring);
extern void mvprintw(HWND hwnd, int row, int col, char *format, ...);
extern void fill_area(HWND hwnd, int from_row, int to_row, int from_col, int to_col);
extern void clear(HWND hwnd);
extern void clrhdln(HWND hwnd);
extern void clrmes(HWND hwnd);
extern void dspClock(HWND hwnd, int flg);
extern void hom_cur(HWND hwnd);
extern void cur_up(HWND hwnd);
extern void cur_dwn(HWND hwnd);
extern void cur_lft(HWND hwnd);
extern void cur_rgt(HWND hwnd);
extern void nxt_cur(HWND hwnd);
extern void spc_bar(HWND hwnd);
extern void tab_hor(HWND hwnd);
extern void del_lne(HWND hwnd);
extern BOOL ImfQueryFonts(HPS hps);
extern LONG toCreateLogFont(HPS hps, LONG lLcid, INT idFace, INT idSize, USHORT fsSelection);
extern VOID GetCharXY(HPS hps, INT *pcxChar, INT *pcyChar, INT *pcyDesc);
extern void which_cyan(HWND hwnd, char chr);
extern int initTree(void);
extern int fread_(AVL_TREE *avl_tree, HFILE fd);
extern long locate_index(int fdcnt, unsigned char *buf1_ptr);
extern long to_next(int target, int frmno);
extern int form_rd(HWND hwnd);
extern APIRET lock(HFILE __handle, long __offset, long __nbytes);
extern APIRET unlock(HFILE __handle, long __offset, long __nbytes);
APIRET kwInitCURSES(HWND hwnd, int argc, CHAR *argv[]);
APIRET kwRegisterClasses(VOID);
// Only types are compared, in order. Exchanging the two HWND parameters, or two of the INT ones,
// in the library would not be noticed here.
HWND kwCreateWindow(HWND, HWND, PVOID, PSZ, PSZ, ULONG, ULONG, INT, INT, INT, INT, USHORT, USHORT);
BOOL kwCenter(HWND hwnd, HWND hWndParent);
APIRET kwAllocMemory(PPVOID pBaseAddress, ULONG ulSize);
APIRET kwFreeMemory(PVOID pBaseAddress);
VOID kwDisplayMemoryAllocationError(PSZ pStructName);
APIRET kwFreeCURSESDataObjects(PDATAOBJECTTABLE pDataObjectTable);
PVOID kwSearchDataObjectTable(PSZ pStructureName);
APIRET kwAllocateCURSESDataObjects(PDLLINITTYPE pDllInit);
MRESULT EXPENTRY PanelPATHFILEDlgProc(HWND, ULONG, MPARAM, MPARAM);
extern int gregor_date(int n_row, int n_col);
extern int gregor_due(HWND hwnd, int i, int n_row, int n_col);

/* What every generated program defines itself and the start-up refers to. */
PHWND phWndMain = NULL;                    // Main Window Handle
// Without an initialiser this and the next two start out as zero. They are definitions, not extern
// declarations, so another object file in the same program that defines them too can clash at link
// time.
INT cArgcMain;                             // Arguments from main
CHAR **pArgvMain;                          // Arguments from main
CHAR szAppName[20];                        // Application class name
PDATAOBJECTTABLE pDataObjectTable = NULL;  // Pointer to the Data Object table
// Handles no message itself: each one goes to the default procedure, whose result is returned.
MRESULT EXPENTRY WindowINTERNAL_WINWndProc(HWND hwnd, ULONG msg, MPARAM Param1, MPARAM Param2) {
  return WinDefWindowProc(hwnd, msg, Param1, Param2);
}

/* The address of every name above, for the test to see them linked. */
const void *const kv_generated_externs[] = {
    &pBuffer,
    &wbuf,
    &wdbuf,
    &temp_buffer,
    &xMax,
    &cxClient,
    &cyClient,
    &cxChar,
    &cyChar,
    &cyDesc,
    &xCursor,
    &yCursor,
    &yMax,
    &errcde,
    &FPT,
    &cur_row,
    &cur_col,
    &blink,
    &AUTO,
    &k_cnt,
    &last_ln,
    &TARGET,
    &slot,
    &extern_rcl,
    &savenodeads,
    &savecurnoads,
    &savenoads,
    fmname,
    indexKey,
    Korvane,
    RDBMS,
    CurDat,
    CurDHdr,
    &B_tree,
    (const void *)Beep,
    (const void *)init_pair,
    (const void *)wmove,
    (const void *)mvaddch,
    (const void *)mvaddstr,
    (const void *)mvprintw,
    (const void *)fill_area,
    (const void *)clear,
    (const void *)clrhdln,
    (const void *)clrmes,
    (const void *)dspClock,
    (const void *)hom_cur,
    (const void *)cur_up,
    (const void *)cur_dwn,
    (const void *)cur_lft,
    (const void *)cur_rgt,
    (const void *)nxt_cur,
    (const void *)spc_bar,
    (const void *)tab_hor,
    (const void *)del_lne,
    (const void *)ImfQueryFonts,
    (const void *)toCreateLogFont,
    (const void *)GetCharXY,
    (const void *)which_cyan,
    (const void *)initTree,
    (const void *)fread_,
    (const void *)locate_index,
    (const void *)to_next,
    (const void *)form_rd,
    (const void *)lock,
    (const void *)unlock,
    (const void *)kwInitCURSES,
    (const void *)kwRegisterClasses,
    (const void *)kwCreateWindow,
    (const void *)kwCenter,
    (const void *)kwAllocMemory,
    (const void *)kwFreeMemory,
    (const void *)kwDisplayMemoryAllocationError,
    (const void *)kwFreeCURSESDataObjects,
    (const void *)kwSearchDataObjectTable,
    (const void *)kwAllocateCURSESDataObjects,
    (const void *)PanelPATHFILEDlgProc,
    (const void *)gregor_date,
    (const void *)gregor_due,
};
// An extern that is merely declared leaves no reference for the linker, so a new declaration above
// needs its own entry in the table, or a missing definition goes unseen. The count follows from
// the sizes: ten entries of eight bytes would give 80 / 8 = 10. In C, unlike C++, a const object
// at file scope keeps external linkage, so another file can refer to both.
const unsigned kv_generated_extern_count = sizeof kv_generated_externs / sizeof kv_generated_externs[0];
