// The generator part as a library: its entry point, its window procedure
// and the ids of its resources. The executable's main() only calls
// part_main(); tests call it in-process on the headless display.
#pragma once

#include <os2.h>

// The program: the frame window, the message loop, the teardown. Returns
// main's documented result (0 after the message loop).
int part_main(int argc, char **argv);

namespace part {
// Puts all of the generator's own state back as a fresh process has it.
// Tests call it before each case; the library's state has its own reset
// (kv/runtime_state.h).
void reset_program();
}  // namespace part

// The client window procedure, registered for the class "PROJECT".
MRESULT EXPENTRY WindowINTERNAL_WINWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Resource ids.
enum PartResource : USHORT {
  ID_WINDOWINTERNAL_WIN = 1,  // menu and accelerator table
  ID_PANELPATHFILE = 2,       // "Path/File"
  ID_PANELHEADERS = 3,        // "Headers"
};

// Commands of menu 1.
enum PartCommand : USHORT {
  IDM_WINDOWINTERNAL_WIN_FILE = 20000,
  IDM_WINDOWINTERNAL_WIN_FILE_NEW = 20001,
  IDM_WINDOWINTERNAL_WIN_FILE_OPEN = 20002,
  IDM_WINDOWINTERNAL_WIN_FILE_SAVE = 20003,
  IDM_WINDOWINTERNAL_WIN_FILE_SAVE_AS = 20004,
  IDM_WINDOWINTERNAL_WIN_FILE_EXIT = 20005,
  IDM_WINDOWINTERNAL_WIN_HEADERS = 20006,
  IDM_WINDOWINTERNAL_WIN_HEADERS_STRUCT = 20007,
};

// Strings of string table 1.
enum PartString : ULONG {
  IDS_APP_NAME = 1,
  IDS_APP_EXE_NAME = 2,
  IDS_ERR_WINDOW_POS = 3,
  IDS_ERR_WINDOW_CREATE_FORMAT = 4,
  IDS_ERR_PROGRAM_LAUNCH = 5,
  IDS_ERR_MEMORY_ALLOC = 6,
  IDS_THREAD_ERR_FORMAT = 7,
  IDS_WINDOWINTERNAL_WIN_TITLE = 8,
};

// Items of the Path/File dialog beyond those it shares with korvane's
// Directory/Path dialog (101 to 114).
enum PathFileItem : USHORT {
  IDT_PANELPATHFILE_SAVE = 115,
  IDB_PANELPATHFILE_SAVE_AS = 116,
};

// Items of the Headers dialog.
enum HeadersItem : USHORT {
  IDG_RENAME = 118,
  IDT_MEMBER = 119,
  IDE_MEMBER = 120,
  IDT_VARIABLE = 121,
  IDE_VARIABLE = 122,
  IDB_CONTINUE = 123,
  IDB_ENTER = 124,
  IDG_TYPES = 125,
  IDR_INTEGER = 126,
  IDR_LONG = 127,
  IDR_DOUBLE = 128,
  IDR_FLOAT = 129,
  IDB_DECLARE = 130,
};
