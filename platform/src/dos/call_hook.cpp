// The hook of kv/dos_calls.h. Any thread may make a call; the host installs
// the hook before it starts the calls it instruments.
#include "fault_points.h"

namespace kv::dos {

void set_call_hook(CallHook *hook) { g_call_hook.store(hook, std::memory_order_release); }

void unlocked(long offset) {
  CallHook *hook = g_call_hook.load(std::memory_order_acquire);
  if (hook != nullptr) hook->after_unlock(offset);
}

}  // namespace kv::dos
