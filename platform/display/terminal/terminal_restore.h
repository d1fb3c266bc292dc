// Puts the terminal back the way the user had it when the program dies of
// a signal or leaves through exit(). The normal way out is the display's
// release, which lets libtickit undo its own modes; at exit() it is run
// before the static objects go, and the bytes written here are the safety
// net behind it.
#pragma once

namespace kv::display::terminal {

// Remembers the terminal modes of fd and installs the handlers of the fatal
// signals. Call before libtickit changes the modes.
void arm_terminal_restore(int fd);

// After the display closed the terminal itself: removes the handlers.
void disarm_terminal_restore();

// At exit() the display is still open (it lives until the static objects are
// destroyed, after the exit handlers): `release` closes it the orderly way
// first, so that nothing is written once the main screen is back. A null
// `release` forgets the one registered with `data`.
void release_at_exit(void (*release)(void *), void *data);

}  // namespace kv::display::terminal
