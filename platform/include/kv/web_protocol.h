// The messages between a program on the web display and the gateway that
// shows it in a browser (docs/web-protocol.md). On the socket between them
// each message is a 32-bit little-endian length followed by that many bytes;
// the first byte names the message. The gateway passes the display's
// messages to the browser unchanged, one WebSocket message each, and the
// browser's input messages to the program in the same framing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::web {

// The environment variable that gives a program the number of its end of
// the gateway's socket; a program started with it shows its desktop there.
inline constexpr const char *kSocketVariable = "KORVANE_WEB_FD";

// No message is longer: a whole desktop fits in one screen message.
inline constexpr std::size_t kMaxMessage = 64 * 1024;

enum class Message : std::uint8_t {
  // display -> gateway -> browser
  Screen = 'S',     // runs of cells: row, col, count, fg RGB, bg RGB, count glyph bytes
  Cursor = 'C',     // visible, row, col
  Bell = 'B',       // no payload
  PrintData = 'P',  // a piece of a print job's text
  PrintEnd = 'J',   // the print job is complete
  // browser -> gateway -> display
  Key = 'K',     // key, character, modifiers
  Mouse = 'M',   // action, button, row, col, modifiers
  Resize = 'R',  // columns, rows the browser window can show
  // gateway -> display
  Refresh = 'F',  // send the whole desktop again (a tab attached)
  Quit = 'Q',     // the session ends: as if the display went away
};

enum class MouseAction : std::uint8_t { Press = 0, Release = 1, Move = 2 };

// Bytes of each run's header in a screen message.
inline constexpr std::size_t kRunHeader = 9;

// The exact size of each input message, type byte included.
inline constexpr std::size_t kKeySize = 4;
inline constexpr std::size_t kMouseSize = 6;
inline constexpr std::size_t kResizeSize = 3;

// Appends one framed message (length, then body).
inline void append_frame(std::string &out, std::string_view body) {
  const auto n = static_cast<std::uint32_t>(body.size());
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((n >> shift) & 0xFF);
  out.append(body);
}

// The length of the first framed message in data, or 0 while it is not all
// there. A length of zero or above kMaxMessage is a broken stream: bad is set.
inline std::size_t frame_length(std::string_view data, bool &bad) {
  bad = false;
  if (data.size() < 4) return 0;
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
  if (n == 0 || n > kMaxMessage) {
    bad = true;
    return 0;
  }
  return data.size() - 4 >= n ? n : 0;
}

}  // namespace kv::web
