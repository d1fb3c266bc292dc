#include "kv/headless_display.h"

#include <chrono>

namespace kv::display::headless {

void HeadlessDisplay::present(const Screen &screen, const Cursor &cursor) {
  std::lock_guard lock(state_->mutex);
  state_->screen = screen;
  state_->cursor = cursor;
}

bool HeadlessDisplay::next_event(InputEvent &event, int timeout_ms) {
  std::unique_lock lock(state_->mutex);
  if (state_->abandon) throw Abandoned{};
  if (state_->events.empty()) {
    if (timeout_ms == 0) return false;
    if (!state_->driven) return false;
    state_->idle = true;
    state_->changed.notify_all();
    auto ready = [&] { return state_->abandon || !state_->events.empty(); };
    if (timeout_ms < 0) state_->changed.wait(lock, ready);
    else if (!state_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready)) return false;
    if (state_->abandon) throw Abandoned{};
  }
  event = state_->events.front();
  state_->events.pop_front();
  state_->idle = false;
  return true;
}

void HeadlessDisplay::bell() {
  std::lock_guard lock(state_->mutex);
  ++state_->bells;
}

std::unique_ptr<Display> make_undriven_display() {
  auto state = std::make_shared<State>();
  state->driven = false;
  return std::make_unique<HeadlessDisplay>(state);
}

}  // namespace kv::display::headless
