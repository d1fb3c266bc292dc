#include "terminal/frame_painter.h"

#include "terminal/cp437.h"

namespace kv::display::terminal {

namespace {

bool on_desktop(const Cursor &cursor) {
  return cursor.visible && cursor.row >= 0 && cursor.row < kRows && cursor.col >= 0 && cursor.col < kColumns;
}

void place_cursor(const Cursor &cursor, PaintSink &sink) {
  if (on_desktop(cursor)) {
    sink.show_cursor(true, cursor.row, cursor.col);
  } else {
    sink.show_cursor(false, 0, 0);
  }
}

}  // namespace

void FramePainter::paint(const Screen &screen, const Cursor &cursor, PaintSink &sink) {
  const bool full = !shown_.has_value();
  if (!full && screen == *shown_) {
    // Nothing to write; the cursor may still have moved.
    if (!(cursor.visible == shown_cursor_.visible && cursor.row == shown_cursor_.row &&
          cursor.col == shown_cursor_.col)) {
      place_cursor(cursor, sink);
      shown_cursor_ = cursor;
    }
    return;
  }
  if (full) sink.clear();
  // The cursor is hidden while cells are written so that it does not run
  // along the screen.
  sink.show_cursor(false, 0, 0);

  for (int row = 0; row < kRows; ++row) {
    const int base = row * kColumns;
    int col = 0;
    while (col < kColumns) {
      if (!full && screen[base + col] == (*shown_)[base + col]) {
        ++col;
        continue;
      }
      // A run of changed cells, bridging short stretches of unchanged ones.
      const int start = col;
      int end = col + 1;  // one past the last changed cell of the run
      int scan = end;
      while (scan < kColumns) {
        if (full || !(screen[base + scan] == (*shown_)[base + scan])) {
          end = ++scan;
        } else if (scan - end + 1 < kSkipThreshold) {
          ++scan;
        } else {
          break;
        }
      }
      paint_run(screen, row, start, end, sink);
      col = end;
    }
  }
  shown_ = screen;
  place_cursor(cursor, sink);
  shown_cursor_ = cursor;
}

void FramePainter::paint_run(const Screen &screen, int row, int from, int to, PaintSink &sink) {
  sink.move_to(row, from);
  int col = from;
  while (col < to) {
    const Cell &first = screen[row * kColumns + col];
    text_.clear();
    while (col < to) {
      const Cell &cell = screen[row * kColumns + col];
      if (cell.fg != first.fg || cell.bg != first.bg) break;
      text_ += cp437_to_utf8(cell.ch);
      ++col;
    }
    sink.set_colours(first.fg, first.bg);
    sink.write(text_);
  }
}

}  // namespace kv::display::terminal
