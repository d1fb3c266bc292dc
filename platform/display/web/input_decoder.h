// Reads the browser's input messages (keys, mouse, resizes) as the desktop's
// input events. Pure, so it is tested without a socket.
#pragma once

#include <optional>
#include <string_view>

#include "kv/display.h"

namespace kv::display::web {

// The event a message gives, or nothing: for a message that is not input,
// has the wrong size or names no key, button or cell of the desktop, and for
// mouse releases and moves (the window system acts on presses).
std::optional<InputEvent> decode_input(std::string_view body);

}  // namespace kv::display::web
