// The shared hints of the step-program commands.
#include "steps/step_messages.h"

#include "handlers.h"
#include "program_states.h"
#include "korvane/forms.h"
#include "korvane/screen.h"
#include "message_box.h"

namespace korvane {

// Tells the user which menu command has to come first when a table or form is lacking. Two hints
// also change program state after their message: one can queue a repeat of Table-Load, the other
// sets the mode to kNoFormFile.
void open_oop_file_first(HWND hwnd, bool repeat_load) {
  message_box(hwnd, "Point-and-click menu: Table-Alloc.", "Open the .OOP file first.", MB_OK | MB_INFORMATION);
  if (repeat_load) set_pending(PendingCommand::kTableLoad);
}

void oop_file_not_open(HWND hwnd) {
  Beep();
  message_box(hwnd, "Point-and-click menu: Oop-Open.", "OOP file is not open yet.", MB_OK | MB_INFORMATION);
}

void open_a_form_next(HWND hwnd) {
  message_box(hwnd, "Point-and-click menu: File-Form.", "Next....", MB_OK | MB_INFORMATION);
  set_mode(TaskMode::kNoFormFile);
}

bool form_with_fields_shown() { return wbuf != nullptr && form_has_fields != 0; }

}  // namespace korvane
