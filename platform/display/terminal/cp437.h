// Code page 437, the character set of the desktop's cells, in terms of the
// Unicode the terminal understands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::display::terminal {

// The glyph of a cell byte as UTF-8. Control bytes show the pictures the PC
// character set has for them; 0x00 and 0xFF show as blanks.
std::string_view cp437_to_utf8(std::uint8_t byte);

// The cell byte for a typed character, or nothing when code page 437 has no
// such character.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

// Appends the UTF-8 form of a code point (used to build the table and by tests).
void append_utf8(char32_t code_point, std::string& out);

}  // namespace kv::display::terminal
