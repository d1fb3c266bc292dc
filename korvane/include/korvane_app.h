// The korvane program as a library: its entry point, its window procedure,
// its resources and the state its handlers share. The executable's main()
// only calls korvane_main(); tests call it in-process on the headless display.
#pragma once

#include <os2.h>

#include "program_states.h"

// The program: creates the frame, runs the message loop, asks for
// confirmation on exit. Returns 0.
int korvane_main();

// The client window procedure, registered for the class "KORVANE".
MRESULT EXPENTRY MainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Command ids of menu 1 (the action bar).
enum KorvaneCommand : USHORT {
  IDM_FILE = 20000,
  IDM_FILE_NEW = 20001,
  IDM_FILE_OPEN = 20002,
  IDM_FILE_SAVE = 20003,
  IDM_FILE_SAVEAS = 20004,
  IDM_FILE_EXIT = 20005,
  IDM_FORM = 20006,
  IDM_FORM_CREATE = 20007,
  IDM_FORM_FIELD = 20008,
  IDM_FORM_BUILD = 20009,
  IDM_FORM_OPTION = 20010,
  IDM_TABLE = 20011,
  IDM_TABLE_ALLOC = 20012,
  IDM_TABLE_LOAD = 20013,
  IDM_TABLE_STORE = 20014,
  IDM_TABLE_OPTION = 20015,
  IDM_OOP = 20016,
  IDM_OOP_OPEN = 20017,
  IDM_OOP_SYNTAX = 20018,
  IDM_OOP_SOURCE = 20019,
  IDM_OOP_RUN = 20020,
  IDM_HELP = 20021,
  IDM_HELP_HELP = 20022,
  IDM_HELP_ABOUT = 20023,
};

// The state of the program, part of the one structure of everything the
// program keeps (src/app_state.h; the screen's own state, blink,
// task_mode, AUTO and the buffers, lives in the runtime library).
namespace korvane {

constexpr int kForms = 17;

struct ProgramState {
  HAB hab = NULLHANDLE;
  HMQ hmq = NULLHANDLE;
  HWND frame = NULLHANDLE;
  HWND client = NULLHANDLE;  // remembered at WM_CREATE
  USHORT last_command = 0;   // the last WM_COMMAND id
  // Form list (TaskMode::kFormList): selected form index and its list row.
  int form_index = 0;
  int list_row = 3;
  // The related-form table of the related-form search is the library's
  // related_forms (records.h); its counters are data entry's own.
};

ProgramState &state();

// Puts all of the program's own state back as a fresh process has it (the
// run's printer closed). Tests call it before each case; the library's
// state has its own reset (kv/runtime_state.h).
void reset_program();

}  // namespace korvane
