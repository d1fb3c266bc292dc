// The Directory/Path dialog (template 2): the working drive, the directory
// commands, and the naming or creation of the form file, a form's set and
// index files and the step file, by task_mode.
#pragma once

#include <os2.h>

#include <cstddef>

#include "program_states.h"

namespace korvane {

// Dialog template 2 and its items.
enum DirectoryDialogItem : USHORT {
  IDD_DIRECTORY = 2,
  DID_DRIVES = 101,
  DID_DRIVE_A = 102,
  DID_DRIVE_B = 103,
  DID_DRIVE_C = 104,
  DID_DRIVE_D = 105,
  DID_SET = 106,
  DID_PATH_LABEL = 107,
  DID_PATH = 108,
  DID_MKDIR = 109,
  DID_CHDIR = 110,
  DID_RMDIR = 111,
  DID_CREATE = 112,
  DID_OPEN = 113,
  DID_DIR_CANCEL = 114,
};

static_assert(DID_CREATE == static_cast<int>(PendingCommand::kCreateFile));

// The dialog's globals.
struct FileDialogState {
  char chosen = 'c';                       // the drive letter of the checked radio button
  char drive[4] = {'c', ':', '\\', '\0'};  // the drive string: letter, ':', '\'
  bool drive_set = false;                  // "Set" was pressed since the last success
  char composed[80] = {};                  // the path built from drive and entry text
  char step_file[80] = {};                 // the step file named in TaskMode::kNamingStepFile
};

FileDialogState &file_dialog_state();

MRESULT EXPENTRY DirectoryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvane
