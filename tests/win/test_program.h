// A tiny program for the window-system tests: one standard frame with the
// frame flags the programs use, an action bar, accelerators and a dialog
// template, and a client window procedure that records what it receives.
// Tests run actions on the program's thread with run(): the action is
// queued and F12 makes the client carry it out.
#pragma once

#include <os2.h>

#include <functional>
#include <string>
#include <vector>

#include "kv/headless.h"

namespace wintest {

inline constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                                     FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ACCELTABLE;
inline constexpr const char *kTitle = "Test Window";

struct Event {
  ULONG msg = 0;
  ULONG a = 0, b = 0;  // the message parameters as numbers
};

// What the client received, in order (guarded; read after the program is idle).
std::vector<Event> events();
std::vector<Event> events_of(ULONG msg);
void clear_events();
HWND client();
HWND frame();

int test_main();

// When on, the commands open things: 101 the dialog, 111 a Yes/No message
// box, 112 an OK message box.
void set_interactive(bool on);

// Runs an action on the program's thread, inside the client procedure.
void run(kv::headless::Session &s, std::function<void(HWND client)> action);

}  // namespace wintest
