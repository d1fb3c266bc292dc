// The headless display: keeps the last desktop it was shown, hands out the
// input events its driver queued, and tells the driver when the program is
// idle (waiting for input with nothing queued). Undriven, it has no input at
// all: the program sees the display go away and ends.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "kv/display.h"

namespace kv::display::headless {

struct State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<InputEvent> events;
  Screen screen{};
  Cursor cursor{};
  int bells = 0;
  bool idle = false;
  bool driven = true;    // a driver feeds events; otherwise an empty queue ends the program
  bool abandon = false;  // the driver is gone: unwind the program
  bool ended = false;
  int exit_code = 0;
};

// Thrown out of next_event when the driver abandons a running program.
struct Abandoned {};

class HeadlessDisplay : public Display {
 public:
  explicit HeadlessDisplay(std::shared_ptr<State> state) : state_(std::move(state)) {}
  void present(const Screen &screen, const Cursor &cursor) override;
  bool next_event(InputEvent &event, int timeout_ms) override;
  void bell() override;

 private:
  std::shared_ptr<State> state_;
};

// A display that nobody drives: the program finds no input and is told the
// display has gone, so its loop ends, its dialogs are cancelled and its
// message boxes answer No to questions and take their first button
// otherwise. This is the default when standard output is not a terminal.
std::unique_ptr<Display> make_undriven_display();

}  // namespace kv::display::headless
