// The hook of kv/dos_calls.h. Any thread may make a call; the host installs
// the hook before it starts the calls it instruments.
#include <atomic>

#include "fault_points.h"

namespace kv::dos {

namespace {
std::atomic<CallHook*> g_hook{nullptr};
}  // namespace

void set_call_hook(CallHook* hook) { g_hook.store(hook, std::memory_order_release); }

std::optional<APIRET> injected_failure(Op op) {
  CallHook* hook = g_hook.load(std::memory_order_acquire);
  if (hook == nullptr) return std::nullopt;
  return hook->before_call(op);
}

void unlocked(long offset) {
  CallHook* hook = g_hook.load(std::memory_order_acquire);
  if (hook != nullptr) hook->after_unlock(offset);
}

}  // namespace kv::dos
