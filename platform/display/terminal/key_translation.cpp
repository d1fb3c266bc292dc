#include "terminal/key_translation.h"

#include <array>
#include <string_view>
#include <utility>

#include "terminal/cp437.h"

namespace kv::display::terminal {
namespace {

unsigned modifiers_of(int tickit_mod) {
  unsigned mods = 0;
  if (tickit_mod & TICKIT_MOD_SHIFT) mods |= kShift;
  if (tickit_mod & TICKIT_MOD_CTRL) mods |= kCtrl;
  if (tickit_mod & TICKIT_MOD_ALT) mods |= kAlt;
  return mods;
}

// libtickit writes held modifiers in front of the key name ("C-S-F5",
// "M-a", "C- "); the bits in the event's mod field say the same, so the
// prefixes are only stripped.
std::string_view base_name(std::string_view name) {
  while (name.size() > 2 && name[1] == '-' && (name[0] == 'C' || name[0] == 'M' || name[0] == 'S')) {
    name.remove_prefix(2);
  }
  return name;
}

constexpr std::array<std::pair<std::string_view, Key>, 31> kNamedKeys = {{
    {"F1", Key::F1},
    {"F2", Key::F2},
    {"F3", Key::F3},
    {"F4", Key::F4},
    {"F5", Key::F5},
    {"F6", Key::F6},
    {"F7", Key::F7},
    {"F8", Key::F8},
    {"F9", Key::F9},
    {"F10", Key::F10},
    {"F11", Key::F11},
    {"F12", Key::F12},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},
    // xterm's editing keypad sends Home and End as Find and Select.
    {"Home", Key::Home},
    {"Find", Key::Home},
    {"End", Key::End},
    {"Select", Key::End},
    {"Insert", Key::Insert},
    {"Delete", Key::Delete},
    {"Tab", Key::Tab},
    {"Enter", Key::Enter},
    {"KPEnter", Key::Enter},
    {"Escape", Key::Esc},
    {"Backspace", Key::Backspace},
    {"Pause", Key::Pause},
    {"Print", Key::PrintScreen},
}};

std::optional<Key> named_key(std::string_view name) {
  for (const auto &[text, key] : kNamedKeys) {
    if (text == name) return key;
  }
  return std::nullopt;
}

// Decodes one UTF-8 character; returns nothing unless the text is exactly one.
std::optional<char32_t> single_code_point(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    length = 1;
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (text.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  return cp;
}

std::optional<InputEvent> character(char32_t cp, unsigned mods) {
  if (cp == ' ') {
    InputEvent event;
    event.key = Key::Space;
    event.ch = ' ';
    event.mods = mods;
    return event;
  }
  const auto byte = unicode_to_cp437(cp);
  if (!byte) return std::nullopt;
  InputEvent event;
  event.ch = *byte;
  event.mods = mods;
  return event;
}

}  // namespace

std::optional<InputEvent> translate_key(const TickitKeyEventInfo &key) {
  if (key.str == nullptr) return std::nullopt;
  const unsigned mods = modifiers_of(key.mod);
  const std::string_view text = key.str;

  if (key.type == TICKIT_KEYEV_TEXT) {
    const auto cp = single_code_point(text);
    if (!cp) return std::nullopt;
    return character(*cp, mods);
  }
  if (key.type != TICKIT_KEYEV_KEY) return std::nullopt;

  const std::string_view name = base_name(text);
  if (const auto named = named_key(name)) {
    InputEvent event;
    event.key = *named;
    event.mods = mods;
    // Shift+Tab is the back-tab key.
    if (*named == Key::Tab && (mods & kShift)) event.key = Key::BackTab;
    // Few terminals have a Print Screen key to send (xterm and tmux do
    // not); Shift+F12, which they all send, stands in for it.
    if (*named == Key::F12 && mods == kShift) {
      event.key = Key::PrintScreen;
      event.mods = 0;
    }
    return event;
  }
  if (name == "Space") return character(' ', mods);
  // Ctrl or Alt with a character key ("C-x", "M-4"): the character itself
  // with the modifier, as the window system expects for accelerators.
  if (const auto cp = single_code_point(name)) return character(*cp, mods);
  return std::nullopt;
}

std::optional<InputEvent> translate_mouse(const TickitMouseEventInfo &mouse, int origin_line, int origin_col) {
  if (mouse.type != TICKIT_MOUSEEV_PRESS) return std::nullopt;
  int button = 0;
  switch (mouse.button) {
    case 1: button = 1; break;  // left
    case 3: button = 2; break;  // right
    case 2: button = 3; break;  // middle
    default: return std::nullopt;
  }
  const int row = mouse.line - origin_line;
  const int col = mouse.col - origin_col;
  if (row < 0 || row >= kRows || col < 0 || col >= kColumns) return std::nullopt;
  InputEvent event;
  event.kind = InputEvent::Kind::Mouse;
  event.button = button;
  event.mods = modifiers_of(mouse.mod);
  event.row = row;
  event.col = col;
  return event;
}

}  // namespace kv::display::terminal
