// The Syntax dialog (template 4): one statement at a time becomes the next
// step of the loaded table, or, in Modify mode, the step the Source dialog
// chose.
#pragma once

#include <os2.h>

namespace korvane::steps {

// Runs the dialog modally over hwnd until a statement is stored, a rule
// closes it or the user cancels it; a sequencing violation brings up a
// fresh dialog to pick another statement.
void run_syntax_dialog(HWND hwnd);

MRESULT EXPENTRY SyntaxDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvane::steps
