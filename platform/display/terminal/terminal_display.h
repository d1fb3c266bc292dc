// The terminal display on given descriptors. make_terminal_display() opens
// it on standard input and output; tests open it on a pseudo-terminal.
#pragma once

#include <memory>

#include "kv/display.h"

namespace kv::display::terminal {

// Fails with a message on standard error and returns null when the terminal
// is smaller than the desktop, input_fd is not a terminal, or libtickit
// cannot drive the terminal that TERM names.
std::unique_ptr<Display> open_terminal_display(int input_fd, int output_fd);

}  // namespace kv::display::terminal
