// WM_COMMAND: the menu commands and their accelerators.
#include "handlers.h"
#include "korvane/forms.h"
#include "korvane/screen.h"

namespace korvane {
namespace {

MRESULT file_open(HWND hwnd) {
  if (state().last_command == IDM_OOP_OPEN) set_mode(TaskMode::kNoFormFile);
  const bool at_welcome = mode() == TaskMode::kNoFormFile && screen_mode_is(ScreenMode::kMenu);
  run_directory_dialog(hwnd);
  WinShowCursor(hwnd, FALSE);
  clear(hwnd);
  // Only a listed form file is in use; without one the dialog's Create
  // must stay able to make it.
  const bool listed = list_forms(hwnd) == 0;
  set_mode(listed ? TaskMode::kFormList : TaskMode::kNoFormFile);
  // Cancelled at the welcome screen: it comes back, calendar and all.
  if (!listed && at_welcome) show_welcome_again(hwnd);
  WinShowCursor(hwnd, TRUE);
  return screen_mode_is(ScreenMode::kProtected) ? restore_cursor(hwnd) : 0;
}

MRESULT help(HWND hwnd) {
  Beep();
  // The second line names the key that stands in for Print Screen in
  // terminals that have none.
  WinMessageBox(HWND_DESKTOP, hwnd,
                "Point-and-click the Maximize Box Buttom at upper-right corner to begin this program.\n"
                "Print Screen: Shift+F12 where the terminal has no Print Screen key.",
                "KORVANE", 0, MB_OK | MB_INFORMATION);
  if (form_on_screen()) {
    init_pair(CLR_BLUE, CLR_BLACK);
    mvaddstr(hwnd, 26, 0, "<Ctrl F1>Search <F2>Index listing <F3>Update <F4>Insert <F7>Delete <F9>Repair");
    // The key that continues a step program as the right mouse button does.
    mvaddstr(hwnd, 25, 46, "<Ctrl R>Continue the step program");
  }
  return 0;
}

MRESULT about(HWND hwnd) {
  Beep();
  WinMessageBox(HWND_DESKTOP, hwnd, "Korvane for OS/2-PM Ver. 1.0\nForms, records and indexes.", "KORVANE", 0,
                MB_OK | MB_INFORMATION);
  return home_cursor(hwnd);
}

MRESULT dispatch(HWND hwnd, USHORT id) {
  switch (id) {
    case IDM_FILE_NEW: return file_new(hwnd);
    case IDM_FILE_OPEN: return file_open(hwnd);
    case IDM_FILE_SAVE:
    case IDM_FILE_SAVEAS: return 0;  // nothing is saved by these
    case IDM_FILE_EXIT: WinSendMsg(hwnd, WM_CLOSE, 0, 0); return 0;
    case IDM_FORM_CREATE: return form_create(hwnd);
    case IDM_FORM_FIELD: return form_field(hwnd);
    case IDM_FORM_BUILD: return form_build(hwnd);
    case IDM_FORM_OPTION: return form_option(hwnd);
    case IDM_TABLE_ALLOC: return table_alloc(hwnd);
    case IDM_TABLE_LOAD: return table_load(hwnd);
    case IDM_TABLE_STORE: return table_store(hwnd);
    case IDM_TABLE_OPTION: return table_option(hwnd);
    case IDM_OOP_OPEN: return oop_open(hwnd);
    case IDM_OOP_SYNTAX: return oop_syntax(hwnd);
    case IDM_OOP_SOURCE: return oop_source(hwnd);
    case IDM_OOP_RUN: return oop_run(hwnd);
    case IDM_HELP_HELP: return help(hwnd);
    case IDM_HELP_ABOUT: return about(hwnd);
    default: return 0;
  }
}

bool is_submenu(USHORT id) {
  return id == IDM_FILE || id == IDM_FORM || id == IDM_TABLE || id == IDM_OOP || id == IDM_HELP;
}

}  // namespace

MRESULT on_command(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const USHORT id = SHORT1FROMMP(mp1);
  if (id < IDM_FILE_NEW || id > IDM_HELP_ABOUT || is_submenu(id)) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  const MRESULT result = dispatch(hwnd, id);  // handlers see the previous command
  state().last_command = id;
  return result;
}

}  // namespace korvane
