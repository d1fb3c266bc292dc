// Where the control-program calls ask the installed hook whether they are
// to fail on purpose.
#pragma once

#include <kv/dos_calls.h>

#include <atomic>
#include <optional>

namespace kv::dos {

// The hook installed (call_hook.cpp), or null.
inline std::atomic<CallHook *> g_call_hook{nullptr};

// The code a call of op must fail with, if the hook says so. The caller then
// returns that code without any effect. Without a hook: nothing, at the cost
// of one atomic load (inline: every call asks, reads through the mapping too).
inline std::optional<APIRET> injected_failure(Op op) {
  CallHook *hook = g_call_hook.load(std::memory_order_acquire);
  if (hook == nullptr) return std::nullopt;
  return hook->before_call(op);
}

// Tells the hook, if any, that the range at offset was just unlocked.
void unlocked(long offset);

}  // namespace kv::dos
