// The installed display and the default choice: a scripted headless display
// when KORVANE_HEADLESS_SCRIPT names a script, else the web display when the
// gateway gave the program a socket (KORVANE_WEB_FD), else the terminal when standard
// input and output are a terminal, otherwise a headless display that nobody
// drives (the program then sees the display go away and ends). A terminal
// that cannot be used (too small, no cursor addressing) gives no display at
// all, so that WinInitialize fails and the program ends with an error.
#include "kv/display.h"

#include <unistd.h>

#include "headless/scripted_display.h"
#include "kv/headless_display.h"
#include "web/web_display.h"

namespace kv::display {

namespace {
std::unique_ptr<Display> g_display;
bool g_terminal_refused = false;
}  // namespace

void install(std::unique_ptr<Display> display) { g_display = std::move(display); }

Display *current() {
  if (!g_display && !g_terminal_refused) g_display = headless::make_scripted_display();
  if (!g_display && !g_terminal_refused && web::web_display_wanted()) {
    g_display = web::make_web_display();
    g_terminal_refused = !g_display;
  }
  if (!g_display && !g_terminal_refused) {
    if (isatty(STDOUT_FILENO) && isatty(STDIN_FILENO)) {
      g_display = make_terminal_display();
      g_terminal_refused = !g_display;
    } else {
      g_display = headless::make_undriven_display();
    }
  }
  return g_display.get();
}

bool print_jobs_wanted() { return g_display && g_display->takes_print_jobs(); }

void offer_print_job(std::string_view text) {
  if (g_display) g_display->print_job(text);
}

}  // namespace kv::display
