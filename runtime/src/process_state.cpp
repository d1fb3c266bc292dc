// One reset for the whole library.
#include "kv/runtime_state.h"

#include "process_state.h"

void kv::reset_runtime() {
  reset::screen();
  reset::forms();
  reset::data();
  reset::records();
  reset::index();
  reset::status();
  reset::locks();
  reset::dates();
  reset::table();
  reset::setfile();
  reset::journal();
}
