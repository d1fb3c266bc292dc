/* The start-up of the programs that part generates: their main calls these
 * to load resources, register the class of their window procedure, create
 * the frame window and release their data objects at the end.
 *
 * The functions refer to globals and the window procedure that every
 * generated program defines (szAppName, phWndMain, cArgcMain, pArgvMain,
 * pDataObjectTable, WindowINTERNAL_WINWndProc), so only such a program links
 * them; the rest of the library never calls them.
 *
 * Compiles as C99 and as C++; the names have C linkage. */
#pragma once

#include <os2.h>

KV_EXTERN_C_BEGIN

/* One named data object of the program (the layout its header declares). */
typedef struct {
  CHAR StructName[64];
  PVOID pDataObject;
} DATATABLEELEMENT, *PDATAOBJECTTABLE;

typedef struct {
  HAB hAB;
  PHWND phWndMain;
  INT cArgcMain;
  CHAR **pArgvMain;
  PDATAOBJECTTABLE pDataObjectTable;
} DLLINITTYPE, *PDLLINITTYPE;

/* Entries of a data object table; a table ends at an empty name. */
#define KV_DATA_OBJECT_ENTRIES 1000

/* Keeps argc and argv and installs the program's resources: NO_ERROR. */
APIRET kwInitCURSES(HWND hwnd, int argc, CHAR *argv[]);
/* Registers the class named by string 1 for WindowINTERNAL_WINWndProc:
 * TRUE, or FALSE when it cannot be registered. */
APIRET kwRegisterClasses(VOID);
/* Creates the frame window with its client of class pszClass and makes
 * *phWndMain the frame; cx or cy 0 keeps the shell's size and position.
 * The frame, or NULLHANDLE. */
HWND kwCreateWindow(HWND hWndParent, HWND hWndOwner, PVOID pCtlData, PSZ pszClass, PSZ pszTitle, ULONG flFrame,
                    ULONG flStyle, INT x, INT y, INT cx, INT cy, USHORT id, USHORT fsShow);
/* Centres hwnd over hWndParent. */
BOOL kwCenter(HWND hwnd, HWND hWndParent);
/* Zero-filled memory: NO_ERROR, or ERROR_NOT_ENOUGH_MEMORY. */
APIRET kwAllocMemory(PPVOID pBaseAddress, ULONG ulSize);
APIRET kwFreeMemory(PVOID pBaseAddress);
VOID kwDisplayMemoryAllocationError(PSZ pStructName);
/* Allocates an empty data object table into pDllInit->pDataObjectTable. */
APIRET kwAllocateCURSESDataObjects(PDLLINITTYPE pDllInit);
/* Frees the objects of the table and the table (NULL: nothing to do). */
APIRET kwFreeCURSESDataObjects(PDATAOBJECTTABLE pDataObjectTable);
/* The object named pStructureName in the program's pDataObjectTable, or NULL. */
PVOID kwSearchDataObjectTable(PSZ pStructureName);
/* The Path/File dialog of the File menu's Open command. */
MRESULT EXPENTRY PanelPATHFILEDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

KV_EXTERN_C_END
