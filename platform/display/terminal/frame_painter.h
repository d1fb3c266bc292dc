// Brings a terminal from the last desktop it showed to the next one by
// writing only the cells that changed. The painter knows nothing of the
// terminal library: it drives a PaintSink, which the terminal display
// implements over libtickit and tests implement as a recorder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kv/display.h"

namespace kv::display::terminal {

class PaintSink {
 public:
  virtual ~PaintSink() = default;
  // Erases the whole terminal to its default colours.
  virtual void clear() = 0;
  virtual void move_to(int row, int col) = 0;
  virtual void set_colours(std::uint32_t fg, std::uint32_t bg) = 0;
  // UTF-8 text, one terminal cell per desktop cell.
  virtual void write(std::string_view utf8) = 0;
  virtual void show_cursor(bool visible, int row, int col) = 0;
};

class FramePainter {
 public:
  // Unchanged cells shorter than this between two changed ones are written
  // again rather than skipped: a cursor move costs about as many bytes.
  static constexpr int kSkipThreshold = 4;

  // Forgets what the terminal shows, so that the next paint clears it and
  // writes every cell (after a resize, or when the terminal was disturbed).
  void invalidate() { shown_.reset(); }

  void paint(const Screen &screen, const Cursor &cursor, PaintSink &sink);

 private:
  void paint_run(const Screen &screen, int row, int from, int to, PaintSink &sink);

  std::optional<Screen> shown_;
  Cursor shown_cursor_;
  std::string text_;  // reused buffer for one run of one colour
};

}  // namespace kv::display::terminal
