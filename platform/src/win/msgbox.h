// State of a message box while it is up: its buttons and the answer.
#pragma once

#include <os2.h>

#include <string>
#include <vector>

namespace kv::win {

struct BoxButton {
  ULONG id = 0;
  std::string label;
  int col = 0, width = 0;  // box-local cells on the button row
};

struct MessageBoxData {
  ULONG style = 0;
  std::vector<std::string> lines;
  std::vector<BoxButton> buttons;
  int focus = 0;
  int button_row = 0;
  bool done = false;
  ULONG result = 0;
  int log_index = -1;
};

}  // namespace kv::win
