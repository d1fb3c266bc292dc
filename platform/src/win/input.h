// Turning display events into messages: keys into WM_CHAR (after the frame's
// accelerators, menu keys and window keys had their chance), clicks into
// button messages at the clicked point of the window under the pointer.
#pragma once

#include <os2.h>

#include "kv/display.h"

namespace kv::win {

struct KeyCode {
  USHORT fs = 0;
  USHORT chr = 0;
  USHORT vk = 0;
  UCHAR scan = 0;
};

KeyCode translate_key(const display::InputEvent &ev);
void handle_input(const display::InputEvent &ev);

}  // namespace kv::win
