// The Headers dialog: it lists the members of each form, renames them,
// writes each form's structure and declares numeric, date and text members.
// It stays open for the whole run.
#pragma once

#include <os2.h>

#include "kv/resources.h"

namespace part {

MRESULT EXPENTRY PanelHEADERSDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
const kv::res::Dialog &headers_dialog_template();
void run_headers_dialog(HWND owner);

// The steps behind the dialog's buttons (headers_*.cpp).
void list_members(HWND hwnd);              // one page of up to 19 members
void write_structure(HWND hwnd);           // the form's structure into the output file
bool next_form(HWND hwnd);                 // Continue past a form; true when the run has ended
void enter_member(HWND dlg, HWND hwnd);    // Enter: a new name, or a declaration once the structure is written
void declare_member(HWND dlg, HWND hwnd);  // Declare
void rename_member(HWND dlg, HWND hwnd);   // the new name of the member read
// The movers a numeric declaration left pending; then what follows them
// (the next form, or the end of the dialog).
void write_pending_movers(HWND dlg, HWND hwnd);

// The screen row a member is drawn on: rows 8 to 26, 19 members a page.
int member_row_on_screen(int n);
// The status at (26, 29): shown in red on pale grey, or cleared.
void show_status(HWND hwnd, const char *text);
void clear_status(HWND hwnd);

}  // namespace part
