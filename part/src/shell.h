// The generator's start-up functions, as the programs it writes have them.
#pragma once

#include <os2.h>

namespace part {

// The main window (the client), set at WM_CREATE.
HWND main_window();
void set_main_window(HWND hwnd);

}  // namespace part

// A data object: a named block of memory of the program.
struct DATATABLEELEMENT {
  CHAR StructName[64];
  PVOID pDataObject;
};
using PDATAOBJECTTABLE = DATATABLEELEMENT *;

struct DLLINITTYPE {
  HAB hAB;
  PHWND phWndMain;
  INT cArgcMain;
  CHAR **pArgvMain;
  PDATAOBJECTTABLE pDataObjectTable;
};
using PDLLINITTYPE = DLLINITTYPE *;

inline constexpr int MAX_TABLE_ELEMENTS = 1000;

APIRET kwInitCURSES(HWND hwnd, int argc, CHAR *argv[]);
APIRET kwAllocateCURSESDataObjects(PDLLINITTYPE pDllInit);
BOOL kwRegisterClasses();
HWND kwCreateWindow(HWND hWndParent, HWND hWndOwner, PVOID pCtlData, PSZ pszClass, PSZ pszTitle, ULONG flFrame,
                    ULONG flStyle, INT x, INT y, INT cx, INT cy, USHORT usResourceId, USHORT usPosition);
BOOL kwCenter(HWND hwnd, HWND hWndParent);
APIRET kwAllocMemory(PPVOID pBaseAddress, ULONG ulSize);
APIRET kwFreeMemory(PVOID pBaseAddress);
VOID kwDisplayMemoryAllocationError(PSZ pStructName);
APIRET kwFreeCURSESDataObjects(PDATAOBJECTTABLE pDataObjectTable);
PVOID kwSearchDataObjectTable(PSZ pStructureName);
