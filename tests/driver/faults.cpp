// The injected faults of kv/faults.h: a hook of the control-program calls
// that counts every call and fails the armed ones.
#include "kv/faults.h"

#include <array>
#include <mutex>
#include <optional>

namespace kv::dos {
namespace {

constexpr std::size_t op_count = static_cast<std::size_t>(Op::map) + 1;

struct Arming {
  bool armed = false;
  unsigned long fire_at = 0;  // the call count at which it fails
  APIRET code = 0;
  Repeat repeat = Repeat::once;
};

std::size_t index(Op op) { return static_cast<std::size_t>(op); }

// An action armed by at_call.
struct CallAction {
  Op op = Op::read;
  unsigned long at = 0;  // the call count at which it runs
  void (*action)() = nullptr;
};

struct FaultState final : CallHook {
  std::mutex mutex;
  std::array<unsigned long, op_count> calls{};
  std::array<Arming, op_count> armings{};
  long unlock_offset = -1;
  void (*unlock_action)() = nullptr;
  std::array<CallAction, 4> call_actions{};

  std::optional<APIRET> before_call(Op op) override {
    std::unique_lock guard(mutex);
    unsigned long n = ++calls[index(op)];
    for (CallAction &c : call_actions) {
      if (c.action == nullptr || c.op != op || c.at != n) continue;
      void (*action)() = c.action;
      c = CallAction{};
      // Outside the lock: the action may arm another.
      guard.unlock();
      action();
      guard.lock();
    }
    auto &a = armings[index(op)];
    if (!a.armed || n < a.fire_at) return std::nullopt;
    if (n > a.fire_at && a.repeat == Repeat::once) {
      a.armed = false;
      return std::nullopt;
    }
    return a.code;
  }

  // Runs (and disarms) the action armed by after_unlock for this offset.
  void after_unlock(long offset) override {
    void (*action)() = nullptr;
    {
      std::lock_guard guard(mutex);
      if (unlock_action == nullptr || unlock_offset != offset) return;
      action = unlock_action;
      unlock_action = nullptr;
    }
    action();
  }
};

// Never destroyed: a program thread still running at exit may make a call.
FaultState &faults() {
  static FaultState *state = [] {
    auto *made = new FaultState;
    set_call_hook(made);
    return made;
  }();
  return *state;
}

// Installed when the process starts, so call_count counts from the start.
[[maybe_unused]] const bool g_installed = (faults(), true);

}  // namespace

void fail_call(Op op, unsigned long nth, APIRET code, Repeat repeat) {
  auto &f = faults();
  std::lock_guard guard(f.mutex);
  auto &a = f.armings[index(op)];
  a.armed = nth > 0;
  a.fire_at = f.calls[index(op)] + nth;
  a.code = code;
  a.repeat = repeat;
}

void after_unlock(long offset, void (*action)()) {
  auto &f = faults();
  std::lock_guard guard(f.mutex);
  f.unlock_offset = offset;
  f.unlock_action = action;
}

void at_call(Op op, unsigned long nth, void (*action)()) {
  auto &f = faults();
  std::lock_guard guard(f.mutex);
  for (CallAction &c : f.call_actions)
    if (c.action == nullptr) {
      c = CallAction{op, f.calls[index(op)] + nth, action};
      return;
    }
}

void reset_faults() {
  auto &f = faults();
  std::lock_guard guard(f.mutex);
  f.calls.fill(0);
  f.armings.fill(Arming{});
  f.call_actions.fill(CallAction{});
  f.unlock_offset = -1;
  f.unlock_action = nullptr;
}

unsigned long call_count(Op op) {
  auto &f = faults();
  std::lock_guard guard(f.mutex);
  return f.calls[index(op)];
}

}  // namespace kv::dos
