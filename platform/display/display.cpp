// The installed display and the default choice: the terminal when standard
// output is a terminal, otherwise a headless display that nobody drives (the
// program then sees the display go away and ends).
#include "kv/display.h"

#include <unistd.h>

#include "headless/headless_display.h"

namespace kv::display {

namespace {
std::unique_ptr<Display> g_display;
}

void install(std::unique_ptr<Display> display) { g_display = std::move(display); }

Display* current() {
  if (!g_display) {
    if (isatty(STDOUT_FILENO) && isatty(STDIN_FILENO)) g_display = make_terminal_display();
    if (!g_display) g_display = headless::make_undriven_display();
  }
  return g_display.get();
}

}  // namespace kv::display
