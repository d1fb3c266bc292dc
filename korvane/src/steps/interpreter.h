// The step interpreter: runs the loaded program one step at a time, waits
// for the user where a step needs the form filled in, and goes on when the
// user continues (right or middle mouse button, or Ctrl+R).
#pragma once

#include <os2.h>

#include <array>
#include <string>

#include "steps/step_codes.h"
#include "steps/step_record.h"

namespace korvane::steps {

// The state of a run (all reset when a run starts).
struct RunState {
  StepRecord step;              // the step being run: form, cell, statement
  long accumulator = 0;         // set by LOAD, changed by integer arithmetic
  long last_integer = 0;        // what STORE writes in integer mode
  double decimal = 0;           // set by FLOAT, changed by decimal arithmetic
  double last_operand = 0;      // the operand of the last decimal operation
  int mode = kNoStatement;      // kLoad (integer) or kFloat (decimal)
  int last_operator = 0;        // kIntegerOperation, or the code of the last decimal operator
  bool stored = true;           // false after LOAD: the target still needs its point
  bool compare = false;         // the last comparison or WITH was true
  int return_step = 1;          // the step of the last GOSUB (one level)
  std::array<char, 80> move{};  // MOVE/STRCMP text, NUL-terminated
  std::string comment;          // comment text gathered for the printer, at most 79
  bool search_pending = false;  // Search all asked for a key during GET or SEARCH
  bool goes_on = false;         // a SEARCH goes on by itself when its walk ends
  int walking_step = 0;         // the SEARCH step the go-on flag belongs to

  bool started = false;           // a run was started: the mouse button continues or begins
  bool running = false;           // between Oop-Run and the end of the run
  bool begin_prompt = false;      // the run ended with "Click-right-mouse-button to begin"
  bool in_loop = false;           // steps are being run now
  bool go_on = false;             // a data-entry command finished its step
  bool handover_pending = false;  // INSERT or DELETE waits for the user
};

constexpr int kIntegerOperation = 2;
constexpr std::size_t kCommentBytes = 79;

RunState &run_state();

// What a step leads to.
enum class Flow { next, jump, wait, end, end_error };
struct Outcome {
  Flow flow = Flow::next;
  int target = 0;  // for jump
};

// Oop-Run's start: the state reset, step 1 run.
void start_run(HWND hwnd);
// Runs steps from p until one waits or the run ends.
void run_from(HWND hwnd, int p);
// The next-step rule after step p.
void run_next(HWND hwnd, int p);
void end_run(HWND hwnd, bool by_error);

// One step: fetched, recognised and carried out.
Outcome run_step(HWND hwnd, int p);

// Switches to form `form` unless it is on the screen: 0, or form_rd's or
// the index open's code.
int switch_to_form(HWND hwnd, int form);
// The failure messages of switching.
void form_failure(HWND hwnd, int code);
void wait_prompt(HWND hwnd);

// The statements that hand over to data entry.
Outcome run_get(HWND hwnd);
Outcome run_search(HWND hwnd);
Outcome run_store_command(HWND hwnd, int code);
// The key search of data entry for a waiting GET or SEARCH.
Outcome run_key_search(HWND hwnd);

}  // namespace korvane::steps
