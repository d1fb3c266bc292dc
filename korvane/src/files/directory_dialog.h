// The Directory/Path dialog (template 2): the working drive, the directory
// commands, and the naming or creation of the form file, a form's set and
// index files and the step file, by task_mode.
#pragma once

#include <os2.h>

#include <cstddef>

#include "kv/dialogs/directory_commands.h"
#include "program_states.h"

namespace korvane {

// Dialog template 2; its items are the shared ones of both file dialogs.
constexpr USHORT IDD_DIRECTORY = 2;
using namespace kv::dialogs;

static_assert(DID_CREATE == static_cast<int>(PendingCommand::kCreateFile));

// The dialog's own globals; the drive and the composed path are the shared
// drive_state().
struct FileDialogState {
  char step_file[80] = {};  // the step file named in TaskMode::kNamingStepFile
};

FileDialogState &file_dialog_state();

MRESULT EXPENTRY DirectoryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvane
