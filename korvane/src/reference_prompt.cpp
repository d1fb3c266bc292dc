// The prompt for a form's referential form number, and when the keys
// typed in the ready state belong to it.
#include "program_states.h"

#include "korvane/records.h"
#include "app_state.h"

namespace korvane {

static_assert(static_cast<int>(ReferencePrompt::kMissing) == NO_REFERENCE);
static_assert(static_cast<int>(ReferencePrompt::kOutOfRange) == BAD_REFERENCE);

namespace {

constexpr ReferencePrompt &asked = g_app.reference_asked;

}  // namespace

void ask_reference_number(ReferencePrompt why) {
  asked = why;
  set_reference_prompt(why);
}

void end_reference_prompt() { asked = ReferencePrompt::kNone; }

bool typing_reference_number() {
  if (asked == ReferencePrompt::kNone) return false;
  // Any later status in errcde ends the prompt: the user went on with
  // something else.
  if (!reference_prompt_is(asked)) {
    asked = ReferencePrompt::kNone;
    return false;
  }
  return mode() == TaskMode::kReady;
}

}  // namespace korvane
