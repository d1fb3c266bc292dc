// main and the start-up functions: the data object table, the window
// class, the frame window in dialog units, centring and memory.
#include "shell.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "generate.h"
#include "kv/dialogs/dialog_support.h"
#include "part_app.h"
#include "resources.h"
#include "part_state.h"

namespace part {
namespace {
constexpr HWND &g_main = g_part.main_window;
}
HWND main_window() { return g_main; }
void set_main_window(HWND hwnd) { g_main = hwnd; }
}  // namespace part

namespace {

// The start-up state the generated programs keep in globals of these names.
HAB hAB = NULLHANDLE;
HMQ hMQ = NULLHANDLE;
// Stays null, which makes WinLoadString read from the program's own resources.
HMODULE hModCURSES = NULLHANDLE;
HWND hWndDeskTop = NULLHANDLE;
// Points to an allocated cell that holds the desktop handle until the frame exists. The record in
// pDllInit carries the same pointer, so its readers see the change.
PHWND phWndMain = nullptr;
INT cArgcMain = 0;
CHAR **pArgvMain = nullptr;
CHAR szAppName[20] = {};
PDLLINITTYPE pDllInit = nullptr;
PDATAOBJECTTABLE pDataObjectTable = nullptr;
HWND hWndWindowINTERNAL_WIN = NULLHANDLE;

constexpr ULONG kTableBytes = MAX_TABLE_ELEMENTS * sizeof(DATATABLEELEMENT);

void warning(const char *text) { WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, nullptr, 0, MB_OK | MB_WARNING); }

}  // namespace

APIRET kwAllocMemory(PPVOID pBaseAddress, ULONG ulSize) {
  return DosAllocMem(pBaseAddress, ulSize, PAG_COMMIT | PAG_READ | PAG_WRITE);
}

APIRET kwFreeMemory(PVOID pBaseAddress) { return DosFreeMem(pBaseAddress); }

APIRET kwAllocateCURSESDataObjects(PDLLINITTYPE) { return 0; }

// kwInitCURSES's results when a data object cannot be allocated.
enum InitFailure : APIRET {
  kNoWindowCell = static_cast<APIRET>(-1),
  kNoInitRecord = static_cast<APIRET>(-5),
  kNoDataObjects = static_cast<APIRET>(-6),
};

APIRET kwInitCURSES(HWND hwnd, int argc, CHAR *argv[]) {
  PVOID cell = nullptr, table = nullptr, record = nullptr;
  if (kwAllocMemory(&cell, sizeof(HWND)) != NO_ERROR) return kNoWindowCell;
  phWndMain = static_cast<PHWND>(cell);
  *phWndMain = hwnd;
  cArgcMain = argc;
  pArgvMain = argv;
  if (kwAllocMemory(&table, kTableBytes) != NO_ERROR) return kNoWindowCell;
  std::memset(table, 0, kTableBytes);
  pDataObjectTable = static_cast<PDATAOBJECTTABLE>(table);
  if (kwAllocMemory(&record, sizeof(DLLINITTYPE)) != NO_ERROR) return kNoInitRecord;
  pDllInit = static_cast<PDLLINITTYPE>(record);
  *pDllInit = DLLINITTYPE{hAB, phWndMain, cArgcMain, pArgvMain, pDataObjectTable};
  if (kwAllocateCURSESDataObjects(pDllInit) != 0) return kNoDataObjects;
  return 0;
}

BOOL kwRegisterClasses() { return WinRegisterClass(hAB, szAppName, WindowINTERNAL_WINWndProc, CS_SIZEREDRAW, 8); }

HWND kwCreateWindow(HWND hWndParent, HWND hWndOwner, PVOID pCtlData, PSZ pszClass, PSZ pszTitle, ULONG flFrame,
                    ULONG flStyle, INT x, INT y, INT cx, INT cy, USHORT usResourceId, USHORT usPosition) {
  // Dialog units of the desktop's default font.
  LONG unit_x = 2, unit_y = 2;
  if (HPS hps = WinGetPS(HWND_DESKTOP)) {
    FONTMETRICS fm{};
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
      // A font 8 wide and 16 high gives units of 8 / 4 = 2 and 16 / 8 = 2; the floor of 1 keeps a
      // tiny font from collapsing every size to 0.
      unit_x = std::max(1L, fm.lAveCharWidth / 4);
      unit_y = std::max(1L, fm.lMaxBaselineExt / 8);
    }
    WinReleasePS(hps);
  }
  FRAMECDATA fcdata{};
  fcdata.cb = sizeof fcdata;
  fcdata.flCreateFlags = flFrame;
  fcdata.hmodResources = 0;
  fcdata.idResources = usResourceId;
  char text[80];
  const HWND frame = WinCreateWindow(hWndParent, WC_FRAME, pszTitle, flStyle, 0, 0, 0, 0, hWndOwner, HWND_TOP,
                                     usResourceId, &fcdata, nullptr);
  if (frame == NULLHANDLE) {
    std::snprintf(text, sizeof text, "An error occurred while creating a window. Error code: 0x%X.",
                  static_cast<unsigned>(WinGetLastError(hAB)));
    warning(text);
    return NULLHANDLE;
  }
  // FID_CLIENT makes the frame lay this window out in its interior. Creation also fails when
  // on_create returns nonzero for lack of the font, and the frame must then go too.
  if (WinCreateWindow(frame, pszClass, nullptr, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT, pCtlData,
                      nullptr) == NULLHANDLE) {
    std::snprintf(text, sizeof text, "An error occurred while creating a window. Error code: 0x%X.",
                  static_cast<unsigned>(WinGetLastError(hAB)));
    warning(text);
    WinDestroyWindow(frame);
    return NULLHANDLE;
  }
  ULONG flags = usPosition | SWP_ACTIVATE;
  // Zeros mean "leave alone": all four zero keeps the position and size the frame already has; x =
  // 10 with no size only moves it; cx = 100 with x = y = 0 only sizes it.
  if (x == 0 && y == 0 && cx == 0 && cy == 0) flags |= SWP_ZORDER;
  else if (x != 0 || y != 0) flags |= SWP_MOVE | (cx != 0 || cy != 0 ? SWP_SIZE : 0);
  else flags |= SWP_SIZE;
  if (!WinSetWindowPos(frame, HWND_TOP, x * unit_x, y * unit_y, cx * unit_x, cy * unit_y, flags)) {
    warning("Window positioning failed!");
    WinDestroyWindow(frame);
    return NULLHANDLE;
  }
  return frame;
}

BOOL kwCenter(HWND hwnd, HWND hWndParent) { return kv::dialogs::center_dialog(hwnd, hWndParent) ? TRUE : FALSE; }

VOID kwDisplayMemoryAllocationError(PSZ pStructName) {
  char format[80] = {};
  WinLoadString(hAB, hModCURSES, IDS_ERR_MEMORY_ALLOC, sizeof format, format);
  char text[160];
  std::snprintf(text, sizeof text, "Unable to allocate memory for structure %s.", pStructName);
  warning(text);
}

// The objects go before the table, which holds the pointers to them. Clearing the globals makes a
// second call with pDataObjectTable do nothing. The result is the first object's error or, failing
// that, the one from freeing pDllInit.
APIRET kwFreeCURSESDataObjects(PDATAOBJECTTABLE table) {
  APIRET first = 0;
  if (table != nullptr) {
    for (int i = 0; i < MAX_TABLE_ELEMENTS - 1 && table[i].StructName[0] != '\0'; ++i) {
      const APIRET rc = kwFreeMemory(table[i].pDataObject);
      if (i == 0) first = rc;
    }
    kwFreeMemory(table);
  }
  APIRET record = 0;
  if (pDllInit != nullptr) record = kwFreeMemory(pDllInit);
  pDllInit = nullptr;
  pDataObjectTable = nullptr;
  if (phWndMain != nullptr) kwFreeMemory(phWndMain);
  phWndMain = nullptr;
  return first != 0 ? first : record;
}

// Compares at most 64 bytes, so a name that fills the whole field needs no terminator. A missing
// table, a null name and an unknown name all give null.
PVOID kwSearchDataObjectTable(PSZ pStructureName) {
  if (pDataObjectTable == nullptr || pStructureName == nullptr) return nullptr;
  for (int i = 0; i < MAX_TABLE_ELEMENTS && pDataObjectTable[i].StructName[0] != '\0'; ++i)
    if (std::strncmp(pDataObjectTable[i].StructName, pStructureName, sizeof pDataObjectTable[i].StructName) == 0)
      return pDataObjectTable[i].pDataObject;
  return nullptr;
}

namespace {

// The data objects are freed however main is left (the message loop of a
// test's program may be unwound).
struct DataObjectsGuard {
  // Reads the global on exit, since the table is still null when the guard is built.
  ~DataObjectsGuard() { kwFreeCURSESDataObjects(pDataObjectTable); }
};

// part's exit status when the window system cannot be set up.
enum StartFailure : int { kNoAnchorBlock = -3, kNoMessageQueue = -4, kNoDesktop = -5, kNoWindowClass = -8 };

}  // namespace

int part_main(int argc, char **argv) {
  if (argc > 1 && std::strcmp(argv[1], "--generate") == 0) return part::generate_main(argc, argv);
  const DataObjectsGuard guard;
  QMSG qMsg{};
  CHAR szWindowINTERNAL_WINTitle[8] = {};
  hAB = WinInitialize(0);
  if (hAB == NULLHANDLE) return kNoAnchorBlock;
  hMQ = WinCreateMsgQueue(hAB, 0);
  if (hMQ == NULLHANDLE) return kNoMessageQueue;
  hWndDeskTop = WinQueryDesktopWindow(hAB, NULLHANDLE);
  if (hWndDeskTop == NULLHANDLE) return kNoDesktop;
  part::install_resources();
  kwInitCURSES(hWndDeskTop, argc, argv);
  WinLoadString(hAB, hModCURSES, IDS_APP_NAME, sizeof(szAppName), szAppName);
  if (kwRegisterClasses() == FALSE) return kNoWindowClass;
  WinLoadString(hAB, hModCURSES, IDS_WINDOWINTERNAL_WIN_TITLE, sizeof(szWindowINTERNAL_WINTitle),
                szWindowINTERNAL_WINTitle);
  hWndWindowINTERNAL_WIN =
      kwCreateWindow(HWND_DESKTOP, HWND_DESKTOP, &hWndDeskTop, szAppName, szWindowINTERNAL_WINTitle,
                     FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_SIZEBORDER | FCF_MENU |
                         FCF_ACCELTABLE | FCF_SHELLPOSITION | FCF_TASKLIST,
                     0, 0, 0, 0, 0, ID_WINDOWINTERNAL_WIN, SWP_SHOW);
  if (hWndWindowINTERNAL_WIN != NULLHANDLE) {
    *phWndMain = hWndWindowINTERNAL_WIN;
    while (WinGetMsg(hAB, &qMsg, 0, 0, 0)) WinDispatchMsg(hAB, &qMsg);
    WinDestroyWindow(*phWndMain);
    hWndWindowINTERNAL_WIN = NULLHANDLE;
  }
  WinDestroyMsgQueue(hMQ);
  WinTerminate(hAB);
  return 0;
}
