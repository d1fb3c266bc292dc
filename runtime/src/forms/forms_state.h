// The forms area's own state beside its C globals (form_state.cpp): what a
// call of the area keeps while it runs.
#pragma once

namespace kv::forms {

struct FormsState {
  int painting_off = 0;           // NoPainting guards alive
  bool justify_progress = false;  // the justify pass under way changed a byte
};

extern FormsState g_forms;

}  // namespace kv::forms
