// SEARCH, GET, INSERT, UPDATE and DELETE: the step hands over to the
// commands of data entry, which either finish the step (and the run goes
// on) or leave it waiting for the user.
#include "entry/entry.h"
#include "program_states.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "steps/interpreter.h"

namespace korvane::steps {
namespace {

constexpr int kTableEnd = 16;  // the related-form walk is over

// Runs a data-entry command; the step is finished when the command called
// back through step_go_on.
Outcome handed_over(MRESULT (*command)(HWND), HWND hwnd) {
  RunState &rs = run_state();
  rs.go_on = false;
  command(hwnd);
  if (rs.go_on) {
    rs.go_on = false;
    return {};
  }
  return {Flow::wait};
}

// Search all for a step: the referenced form is read so that the user types
// the key there; the key search follows when the user continues.
Outcome ask_for_key(HWND hwnd, bool back_to_relational) {
  RunState &rs = run_state();
  const int relational = entry::own_number() - 1;
  entry::search_all(hwnd);
  if (back_to_relational && relational >= 0 && relational < MXFILS) entry::return_form() = relational;
  rs.search_pending = true;
  wait_prompt(hwnd);
  return {Flow::wait};
}

}  // namespace

Outcome run_key_search(HWND hwnd) {
  run_state().search_pending = false;
  return handed_over(search_record, hwnd);
}

Outcome run_get(HWND hwnd) {
  step_code = kSearchGet;
  set_mode(TaskMode::kStepRunning);
  entry_state().choice = RecordChoice::get;
  // The record of a relational form is found by the key of the form it
  // refers to, and shown in the relational form again.
  if (is_relational_form()) return ask_for_key(hwnd, true);
  return run_key_search(hwnd);
}

Outcome run_search(HWND hwnd) {
  RunState &rs = run_state();
  step_code = kSearchGet;
  entry_state().choice = RecordChoice::search;
  form_number = rs.step.form;
  form_fpt();
  entry::RelatedSearch &walk = entry::related();
  if (walk.pos >= kTableEnd) {
    // The walk is over: the referenced form is read and the run goes on.
    const int ref = entry::reference_number();
    if (ref >= 1 && ref <= MXFILS && !entry::read_form(hwnd, ref - 1)) return {Flow::wait};
    return {};
  }
  // On a relational form the key is asked for once; the set it finds is
  // then walked, and the run goes on by itself when the walk ends.
  if (is_relational_form() && !(rs.goes_on && rs.walking_step == step_count)) {
    rs.goes_on = true;
    rs.walking_step = step_count;
    return ask_for_key(hwnd, false);
  }
  // As the Insert key of data entry: the key search first (after FORM the
  // step flag is -1), then the walk through the set, one form a time.
  walk.step = -walk.step;
  if (walk.step == 1) return run_key_search(hwnd);
  return handed_over(entry::walk_related, hwnd);
}

Outcome run_store_command(HWND hwnd, int code) {
  RunState &rs = run_state();
  step_code = code;
  rs.handover_pending = true;
  const Outcome o = handed_over(insert_record, hwnd);
  if (o.flow == Flow::next) rs.handover_pending = false;
  return o;
}

}  // namespace korvane::steps

namespace korvane {

MRESULT step_go_on(HWND hwnd) {
  steps::RunState &rs = steps::run_state();
  if (!rs.running) return 0;
  rs.handover_pending = false;
  if (rs.in_loop) {
    rs.go_on = true;
    return 0;
  }
  // A command the user gave by hand (F4 on a waiting INSERT) finished the
  // step: the run goes on from it.
  steps::run_next(hwnd, step_count);
  return 0;
}

bool step_search_goes_on() {
  const steps::RunState &rs = steps::run_state();
  return rs.running && rs.goes_on && rs.walking_step == step_count;
}

}  // namespace korvane
