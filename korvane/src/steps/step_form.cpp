// Switching a run to the form of its step.
#include "entry/entry.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "message_box.h"
#include "steps/interpreter.h"

namespace korvane::steps {

void wait_prompt(HWND hwnd) {
  init_pair(CLR_WHITE, CLR_BLACK);
  mvaddstr(hwnd, 24, 44, "Click-right-mouse-botton to continue");
}

// Steps number forms from 1 while cur_form counts from 0, so form 3 sets cur_form to 2 and
// form_number to 3. A form that is already on the screen returns 0 at once, without a reload or a
// prompt; otherwise do_Close runs before the two numbers change.
int switch_to_form(HWND hwnd, int form) {
  if (form < 1 || form > MXFILS) return KV_FORM_OPEN_FAILED;
  if (wbuf != nullptr && entry::own_number() == form) return 0;
  do_Close();
  cur_form = form - 1;
  form_number = form;
  form_fpt();
  // Every nonzero result ends the switch here, whereas do_Open below fails only with a negative
  // one.
  if (const int rc = form_rd(hwnd); rc != 0) return rc;
  if (const int rc = do_Open(hwnd); rc < 0) return rc;
  wait_prompt(hwnd);
  return 0;
}

void form_failure(HWND hwnd, int code) {
  const std::string title = "FORM # " + std::to_string(run_state().step.form);
  switch (code) {
    case KV_FORM_OPEN_FAILED:
    case KV_FORM_SEEK_FAILED: message_box(hwnd, "Error: seek error.", title.c_str(), MB_OK | MB_ERROR); break;
    case KV_FORM_LOCK_FAILED: message_box(hwnd, "Error: lock failed.", title.c_str(), MB_OK | MB_ERROR); break;
    case KV_FORM_UNLOCK_FAILED: message_box(hwnd, "Error: unlock failed.", title.c_str(), MB_OK | MB_ERROR); break;
    default: entry::library_error(hwnd, code); break;
  }
}

}  // namespace korvane::steps
