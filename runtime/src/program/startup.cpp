// Start-up and data objects of generated programs. The globals below are the
// program's own (its header defines them); this file is linked only into
// programs that call these functions.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "korvane/program.h"
#include "program_resources.h"

extern "C" {
extern CHAR szAppName[20];
extern PHWND phWndMain;
extern INT cArgcMain;
extern CHAR **pArgvMain;
extern PDATAOBJECTTABLE pDataObjectTable;
MRESULT EXPENTRY WindowINTERNAL_WINWndProc(HWND, ULONG, MPARAM, MPARAM);
}

namespace {

// The frame window that *phWndMain names once it exists.
HWND g_main_frame = NULLHANDLE;

constexpr ULONG kAppNameString = 1;
constexpr ULONG kMemoryErrorString = 6;

}  // namespace

// Must run before kwRegisterClasses and kwDisplayMemoryAllocationError, which load their strings
// from the resources installed here. Only the argv pointer is kept, so the array has to outlive
// its use through pArgvMain.
extern "C" APIRET kwInitCURSES(HWND, int argc, CHAR *argv[]) {
  cArgcMain = argc;
  pArgvMain = argv;
  kv::program::install_program_resources();
  return NO_ERROR;
}

// Returns TRUE (1) on success and FALSE (0) on failure, the reverse of the NO_ERROR convention of
// the other APIRET functions here.
extern "C" APIRET kwRegisterClasses(VOID) {
  CHAR name[sizeof szAppName] = "";
  WinLoadString(NULLHANDLE, NULLHANDLE, kAppNameString, sizeof name, name);
  return WinRegisterClass(NULLHANDLE, name, WindowINTERNAL_WINWndProc, CS_SIZEREDRAW, sizeof(PVOID)) ? TRUE : FALSE;
}

extern "C" HWND kwCreateWindow(HWND hWndParent, HWND, PVOID, PSZ pszClass, PSZ pszTitle, ULONG flFrame, ULONG flStyle,
                               INT x, INT y, INT cx, INT cy, USHORT id, USHORT fsShow) {
  ULONG flags = flFrame;
  // With an explicit size the shell must not choose the placement; WinSetWindowPos applies the
  // caller's rectangle below. If cx or cy is zero or negative, x and y are ignored too.
  if (cx > 0 && cy > 0) flags &= ~static_cast<ULONG>(FCF_SHELLPOSITION);
  HWND client = NULLHANDLE;
  const ULONG style = (fsShow & SWP_SHOW) ? WS_VISIBLE : 0;
  HWND frame = WinCreateStdWindow(hWndParent, style, &flags, pszClass, pszTitle, flStyle, NULLHANDLE, id, &client);
  if (frame == NULLHANDLE) return NULLHANDLE;
  if (cx > 0 && cy > 0) WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
  // phWndMain points at this static, so it stays valid after the return. A later successful call
  // redirects it to the newer frame; a failed one leaves it alone.
  g_main_frame = frame;
  phWndMain = &g_main_frame;
  return frame;
}

extern "C" BOOL kwCenter(HWND hwnd, HWND hWndParent) {
  SWP self{}, parent{};
  if (!WinQueryWindowPos(hwnd, &self) || !WinQueryWindowPos(hWndParent, &parent)) return FALSE;
  // A window 400 wide in a parent 640 wide lands at x = 120; one larger than its parent gets a
  // negative offset. Without SWP_SIZE the two zeros are ignored.
  return WinSetWindowPos(hwnd, HWND_TOP, (parent.cx - self.cx) / 2, (parent.cy - self.cy) / 2, 0, 0, SWP_MOVE);
}

// The block is zero-filled, which the data object table relies on: an empty StructName marks its
// end. A size of 0 still allocates one byte, so a null result means failure.
extern "C" APIRET kwAllocMemory(PPVOID pBaseAddress, ULONG ulSize) {
  if (pBaseAddress == nullptr) return ERROR_INVALID_PARAMETER;
  *pBaseAddress = calloc(1, ulSize > 0 ? ulSize : 1);
  return *pBaseAddress != nullptr ? NO_ERROR : ERROR_NOT_ENOUGH_MEMORY;
}

extern "C" APIRET kwFreeMemory(PVOID pBaseAddress) {
  free(pBaseAddress);
  return NO_ERROR;
}

extern "C" VOID kwDisplayMemoryAllocationError(PSZ pStructName) {
  CHAR format[64] = "";
  WinLoadString(NULLHANDLE, NULLHANDLE, kMemoryErrorString, sizeof format, format);
  CHAR text[160];
  // String 6 is the format and must keep exactly one %s.
  snprintf(text, sizeof text, format, pStructName != nullptr ? pStructName : "");
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, szAppName, 0, MB_OK | MB_ERROR);
}

// The table is handed back through pDllInit only; the global pDataObjectTable is not set here.
extern "C" APIRET kwAllocateCURSESDataObjects(PDLLINITTYPE pDllInit) {
  if (pDllInit == nullptr) return ERROR_INVALID_PARAMETER;
  PVOID table = nullptr;
  const APIRET rc = kwAllocMemory(&table, KV_DATA_OBJECT_ENTRIES * sizeof(DATATABLEELEMENT));
  pDllInit->pDataObjectTable = static_cast<PDATAOBJECTTABLE>(table);
  return rc;
}

extern "C" APIRET kwFreeCURSESDataObjects(PDATAOBJECTTABLE table) {
  if (table == nullptr) return NO_ERROR;
  // Stops at the first unnamed entry, so entries must be filled without gaps. Each object is
  // released with free and must come from kwAllocMemory or the like.
  for (int i = 0; i < KV_DATA_OBJECT_ENTRIES && table[i].StructName[0] != '\0'; ++i) free(table[i].pDataObject);
  free(table);
  if (table == pDataObjectTable) pDataObjectTable = nullptr;
  return NO_ERROR;
}

extern "C" PVOID kwSearchDataObjectTable(PSZ pStructureName) {
  if (pDataObjectTable == nullptr || pStructureName == nullptr) return nullptr;
  for (int i = 0; i < KV_DATA_OBJECT_ENTRIES && pDataObjectTable[i].StructName[0] != '\0'; ++i) {
    const DATATABLEELEMENT &e = pDataObjectTable[i];
    // The comparison is bounded by the field, so a name filling it without a terminator still
    // matches.
    if (strncmp(e.StructName, pStructureName, sizeof e.StructName) == 0) return e.pDataObject;
  }
  return nullptr;
}

// The dialog keeps the default behaviour: OK and Cancel end it.
extern "C" MRESULT EXPENTRY PanelPATHFILEDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
