// The Source dialog (template 5): list the step program a page at a time,
// swap two steps, delete one or a range, choose one for Modify.
#pragma once

#include <os2.h>

namespace korvane {

enum SourceDialogItem : USHORT {
  IDD_SOURCE = 5,
  SID_STEP_LABEL = 401,
  SID_STEP = 402,
  SID_TO_LABEL = 403,
  SID_TO = 404,
  SID_SWAP = 405,
  SID_DELETE = 406,
  SID_MODIFY = 407,
  SID_LIST = 408,
  SID_CANCEL = 409,
};

MRESULT EXPENTRY SourceDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvane
