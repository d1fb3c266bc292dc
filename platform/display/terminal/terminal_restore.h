// Puts the terminal back the way the user had it when the program dies of
// a signal or leaves through exit() without closing the display. The normal
// way out is the display's destructor, which lets libtickit undo its own
// modes; this is the safety net behind it.
#pragma once

namespace kv::display::terminal {

// Remembers the terminal modes of fd and installs the handlers of the fatal
// signals. Call before libtickit changes the modes.
void arm_terminal_restore(int fd);

// After the display closed the terminal itself: removes the handlers.
void disarm_terminal_restore();

}  // namespace kv::display::terminal
