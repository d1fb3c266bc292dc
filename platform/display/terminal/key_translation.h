// Turns what libtickit reports about keys and mouse buttons into the
// desktop's input events. Pure functions, so they are tested without a
// terminal.
#pragma once

#include <tickit.h>

#include <optional>

#include "kv/display.h"

namespace kv::display::terminal {

// A key or typed text. Returns nothing for keys the desktop has no use for
// (keypad Begin, unknown names, text outside code page 437). Shift+F12 is
// the Print Screen key, which most terminals lack.
std::optional<InputEvent> translate_key(const TickitKeyEventInfo &key);

// A mouse press at a terminal cell; the desktop's top-left cell stands at
// the terminal cell (origin_line, origin_col). Returns nothing for releases,
// drags, the wheel and presses outside the desktop. Buttons are numbered as
// the window system numbers them: 1 left, 2 right, 3 middle.
std::optional<InputEvent> translate_mouse(const TickitMouseEventInfo &mouse, int origin_line = 0, int origin_col = 0);

}  // namespace kv::display::terminal
