/*
 * Byte 0 of a message picks the reader, which checks the exact size before it touches another
 * byte, so the fixed offsets stay inside the body. Key, button and cell values out of range are
 * refused, not clamped, while unknown modifier bits are just masked off. Nothing is remembered
 * between messages.
 */
#include "web/input_decoder.h"

#include <cstdint>

#include "kv/web_protocol.h"

namespace kv::display::web {
namespace {

using kv::web::Message;
using kv::web::MouseAction;

// Plain char may be signed: byte 0xC8 has to read as 200, not -56, or the range checks would pass
// it.
std::uint8_t byte_at(std::string_view body, std::size_t i) { return static_cast<std::uint8_t>(body[i]); }

constexpr unsigned kAllModifiers = kShift | kCtrl | kAlt;

std::optional<InputEvent> key_event(std::string_view body) {
  if (body.size() != kv::web::kKeySize) return std::nullopt;
  const std::uint8_t key = byte_at(body, 1);
  if (key > static_cast<std::uint8_t>(Key::Alt)) return std::nullopt;
  InputEvent event;
  event.kind = InputEvent::Kind::Key;
  event.key = static_cast<Key>(key);
  event.ch = byte_at(body, 2);
  event.mods = byte_at(body, 3) & kAllModifiers;
  // Key::None is accepted only with a character in ch; with both at zero there is nothing to
  // report.
  if (event.key == Key::None && event.ch == 0) return std::nullopt;
  if (event.key == Key::Space) event.ch = ' ';
  // Shift stays set in mods after the change to BackTab.
  if (event.key == Key::Tab && (event.mods & kShift)) event.key = Key::BackTab;
  return event;
}

std::optional<InputEvent> mouse_event(std::string_view body) {
  if (body.size() != kv::web::kMouseSize) return std::nullopt;
  if (byte_at(body, 1) != static_cast<std::uint8_t>(MouseAction::Press)) return std::nullopt;
  const int button = byte_at(body, 2);
  const int row = byte_at(body, 3);
  const int col = byte_at(body, 4);
  // The bytes are read unsigned, so row and column need only an upper limit.
  if (button < 1 || button > 3 || row >= kRows || col >= kColumns) return std::nullopt;
  InputEvent event;
  event.kind = InputEvent::Kind::Mouse;
  event.button = button;
  event.row = row;
  event.col = col;
  event.mods = byte_at(body, 5) & kAllModifiers;
  return event;
}

}  // namespace

std::optional<InputEvent> decode_input(std::string_view body) {
  if (body.empty()) return std::nullopt;
  switch (static_cast<Message>(body[0])) {
    case Message::Key: return key_event(body);
    case Message::Mouse: return mouse_event(body);
    case Message::Resize: {
      if (body.size() != kv::web::kResizeSize) return std::nullopt;
      InputEvent event;
      event.kind = InputEvent::Kind::Resize;
      return event;
    }
    default: return std::nullopt;
  }
}

}  // namespace kv::display::web
