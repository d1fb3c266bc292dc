/*
 * Compares the desktop with the copy kept from the previous call: encode finds the changed
 * stretches of each row, and append_runs cuts them where a colour changes. Each message builds on
 * the one before, so after a lost one the browser stays out of step until invalidate forces a
 * whole desktop.
 */
#include "web/screen_encoder.h"

#include "kv/web_protocol.h"

namespace kv::display::web {
namespace {

void append_rgb(std::string &out, std::uint32_t rgb) {
  out += static_cast<char>((rgb >> 16) & 0xFF);
  out += static_cast<char>((rgb >> 8) & 0xFF);
  out += static_cast<char>(rgb & 0xFF);
}

}  // namespace

std::string ScreenEncoder::encode(const Screen &screen) {
  const bool full = !shown_.has_value();
  if (!full && screen == *shown_) return {};
  std::string out(1, static_cast<char>(kv::web::Message::Screen));
  for (int row = 0; row < kRows; ++row) {
    const int base = row * kColumns;
    // full is tested first: shown_ is empty then and must not be dereferenced.
    auto changed = [&](int col) { return full || !(screen[base + col] == (*shown_)[base + col]); };
    int col = 0;
    while (col < kColumns) {
      if (!changed(col)) {
        ++col;
        continue;
      }
      const int start = col;
      int end = col + 1;
      // end stands just past the last changed cell. Changes in columns 10 and 19 leave 8 cells
      // between and make one stretch; 10 and 20 leave 9 and make two.
      for (int scan = end; scan < kColumns;) {
        if (changed(scan)) end = ++scan;
        else if (scan - end + 1 < kBridge) ++scan;
        else break;
      }
      append_runs(screen, row, start, end, out);
      col = end;
    }
  }
  shown_ = screen;
  return out;
}

void ScreenEncoder::append_runs(const Screen &screen, int row, int from, int to, std::string &out) const {
  int col = from;
  while (col < to) {
    const Cell &first = screen[row * kColumns + col];
    int end = col + 1;
    while (end < to && screen[row * kColumns + end].fg == first.fg && screen[row * kColumns + end].bg == first.bg)
      ++end;
    // Nine header bytes (row, column, length, two colours of three), then one byte per cell.
    out += static_cast<char>(row);
    out += static_cast<char>(col);
    out += static_cast<char>(end - col);
    append_rgb(out, first.fg);
    append_rgb(out, first.bg);
    for (int c = col; c < end; ++c) out += static_cast<char>(screen[row * kColumns + c].ch);
    col = end;
  }
}

}  // namespace kv::display::web
