// The course of a run: from step to step, jumps with their range check,
// the next-step rule at the last step, and the end of the run.
#include "entry/entry.h"
#include "program_states.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "korvane/status.h"
#include "message_box.h"
#include "steps/interpreter.h"
#include "steps/printer_output.h"
#include "steps/step_messages.h"
#include "app_state.h"

namespace korvane::steps {
namespace {

// Steps run without waiting for the user before the run is taken for an
// endless loop (a GOTO to itself, say) and ended.
constexpr long kStepsWithoutWait = 1000000;

void jump_out_of_range(HWND hwnd) {
  message_box(hwnd, "OOP is terminated (caused by IFF n).", "Error: n < 1 / Out of limit.", MB_CANCEL | MB_ERROR);
  errcde = KV_STEP_REFUSED;
}

void endless(HWND hwnd) {
  message_box(hwnd, "The step program does not stop by itself.", "OOP is terminated.", MB_CANCEL | MB_ERROR);
  errcde = KV_STEP_REFUSED;
}

// After the last step: no further step, the run stays where it is.
void stop_after_last(HWND hwnd) {
  RunState &rs = run_state();
  rs.accumulator = rs.last_integer = 0;
  rs.decimal = 0;
  entry::related().pos = entry::related().base;
  home_cursor(hwnd);
}

}  // namespace

RunState &run_state() { return g_app.run; }

void start_run(HWND hwnd) {
  RunState &rs = run_state();
  close_printer();
  rs = RunState{};
  rs.started = rs.running = true;
  entry_state().choice = RecordChoice::none;
  entry::related().pos = 0;
  entry::related().base = 0;
  entry::related().step = -1;
  set_mode(TaskMode::kStepRunning);
  step_count = 1;
  run_from(hwnd, 1);
}

void run_from(HWND hwnd, int p) {
  RunState &rs = run_state();
  rs.in_loop = true;
  long budget = kStepsWithoutWait;
  for (;;) {
    if (--budget < 0) {
      endless(hwnd);
      end_run(hwnd, true);
      break;
    }
    step_count = p;
    const Outcome o = run_step(hwnd, p);
    if (o.flow == Flow::next) {
      WinShowCursor(hwnd, FALSE);
      if (p + 1 > highest_step()) {
        stop_after_last(hwnd);
        break;
      }
      ++p;
      continue;
    }
    if (o.flow == Flow::jump) {
      if (o.target < 1 || o.target > highest_step()) {
        jump_out_of_range(hwnd);
        end_run(hwnd, true);
        break;
      }
      rs.compare = false;
      p = o.target;
      continue;
    }
    if (o.flow == Flow::wait) break;
    end_run(hwnd, o.flow == Flow::end_error);
    break;
  }
  rs.in_loop = false;
}

void run_next(HWND hwnd, int p) {
  if (p + 1 > highest_step()) {
    stop_after_last(hwnd);
    return;
  }
  run_from(hwnd, p + 1);
}

void end_run(HWND hwnd, bool by_error) {
  RunState &rs = run_state();
  close_printer();
  do_Close();
  entry::related().pos = 0;
  entry::related().base = 0;
  entry::related().step = -1;
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, 24, 24, 44, 79);
  if (!by_error) {
    init_pair(CLR_YELLOW, CLR_BLACK);
    mvaddstr(hwnd, 24, 47, "Click-right-mouse-button to begin");
  }
  rs.running = false;
  rs.begin_prompt = !by_error;
  rs.handover_pending = false;
  step_count = 0;
  // The form stays in use for data entry (and for Oop-Source).
  if (form_with_fields_shown()) set_mode(TaskMode::kReady);
  WinShowCursor(hwnd, TRUE);
  home_cursor(hwnd);
}

}  // namespace korvane::steps
