// The Path/File dialog: the drives and directory commands korvane's
// Directory/Path dialog has, and Create, Open and Save As, which open or
// create the table file and open the form file that starts a run.
#pragma once

#include <os2.h>

#include <string_view>

#include "kv/resources.h"

namespace part {

MRESULT EXPENTRY PanelPATHFILEDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
const kv::res::Dialog &path_file_dialog_template();
void run_path_file_dialog(HWND hwnd);

// The extension of a path's last component: the text after its first '.'.
std::string_view last_extension(std::string_view path);

}  // namespace part
