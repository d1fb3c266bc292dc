// Turns the desktop into the web display's screen message: only the cells
// that changed since the last message, as runs of one colour pair.
#pragma once

#include <optional>
#include <string>

#include "kv/display.h"

namespace kv::display::web {

class ScreenEncoder {
 public:
  // A run header costs kRunHeader bytes, so unchanged cells shorter than
  // that between two changed ones are sent again rather than skipped.
  static constexpr int kBridge = 9;

  // Forgets what the browser shows: the next message holds every cell.
  void invalidate() { shown_.reset(); }

  // The body of the screen message that brings the browser to this desktop,
  // or an empty string when nothing changed.
  std::string encode(const Screen &screen);

 private:
  void append_runs(const Screen &screen, int row, int from, int to, std::string &out) const;
  std::optional<Screen> shown_;
};

}  // namespace kv::display::web
