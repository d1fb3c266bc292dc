// State of a dialog window while it is loaded and processed.
#pragma once

#include <os2.h>

namespace kv::win {

struct DialogData {
  bool dismissed = false;
  bool processing = false;
  bool processed = false;  // WinProcessDlg has run it before
  ULONG result = 0;
  HWND prev_focus = 0;
};

}  // namespace kv::win
