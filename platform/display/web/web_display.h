// The web display: the desktop shown in a browser tab through the gateway
// korvane-web, over the socket the gateway handed the program
// (KORVANE_WEB_FD). Screen changes go out as runs of cells, input comes back
// as keys, mouse buttons and resizes (docs/web-protocol.md).
#pragma once

#include <memory>

#include "kv/display.h"

namespace kv::display::web {

// Whether the program was started by the gateway.
bool web_display_wanted();

// The display over the gateway's socket; null, after a message on standard
// error, when the variable does not name an open socket.
std::unique_ptr<Display> make_web_display();

// The display over a socket the caller opened (tests); it owns the socket.
std::unique_ptr<Display> make_web_display_on(int fd);

}  // namespace kv::display::web
