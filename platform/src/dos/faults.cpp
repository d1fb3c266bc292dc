/*
 * Counts calls per Op, makes chosen ones fail, and runs an action once after an unlock at a chosen
 * offset. fail_call arms a failure that injected_failure later checks against the running count;
 * after_unlock stores the action that unlocked consumes. Both share one state behind its own
 * mutex, and reset_faults clears it.
 */
#include <array>
#include <mutex>

#include "fault_points.h"

namespace kv::dos {
namespace {

// Holds only while Op::map is the last value; a later one would index past the arrays.
constexpr std::size_t op_count = static_cast<std::size_t>(Op::map) + 1;

struct Arming {
  bool armed = false;
  unsigned long fire_at = 0;  // the call count at which it fails
  APIRET code = 0;
  Repeat repeat = Repeat::once;
};

struct FaultState {
  std::mutex mutex;
  std::array<unsigned long, op_count> calls{};
  std::array<Arming, op_count> armings{};
  long unlock_offset = -1;
  void (*unlock_action)() = nullptr;
};

FaultState &faults() {
  static FaultState state;
  return state;
}

std::size_t index(Op op) { return static_cast<std::size_t>(op); }

}  // namespace

void fail_call(Op op, unsigned long nth, APIRET code, Repeat repeat) {
  auto &f = faults();
  std::lock_guard guard(f.mutex);
  auto &a = f.armings[index(op)];
  a.armed = nth > 0;
  // Counts from now: after 5 calls, nth 2 gives 7, so the next call passes and the one after
  // fails. An nth of 0 disarms.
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

void reset_faults() {
  auto &f = faults();
  std::lock_guard guard(f.mutex);
  f.calls.fill(0);
  f.armings.fill(Arming{});
  f.unlock_offset = -1;
  f.unlock_action = nullptr;
}

void unlocked(long offset) {
  auto &f = faults();
  void (*action)() = nullptr;
  {
    std::lock_guard guard(f.mutex);
    if (f.unlock_action == nullptr || f.unlock_offset != offset) return;
    action = f.unlock_action;
    // Cleared under the lock so it runs once, then called outside it, since the action may use
    // these functions and the mutex is not recursive.
    f.unlock_action = nullptr;
  }
  action();
}

unsigned long call_count(Op op) {
  auto &f = faults();
  std::lock_guard guard(f.mutex);
  return f.calls[index(op)];
}

std::optional<APIRET> injected_failure(Op op) {
  auto &f = faults();
  std::lock_guard guard(f.mutex);
  unsigned long n = ++f.calls[index(op)];
  auto &a = f.armings[index(op)];
  if (!a.armed || n < a.fire_at) return std::nullopt;
  // Repeat::once fails only the call numbered fire_at; otherwise later calls keep failing until
  // rearmed or reset.
  if (n > a.fire_at && a.repeat == Repeat::once) {
    a.armed = false;
    return std::nullopt;
  }
  return a.code;
}

}  // namespace kv::dos
