// The one instance of the program's state, and its reset.
#include "app_state.h"

#include "steps/printer_output.h"

namespace korvane {

AppState g_app;

void reset_program() {
  steps::close_printer();
  g_app = AppState{};
}

}  // namespace korvane
