// Code page 437, the character set of every cell and of every byte the
// programs keep in their files, in terms of Unicode and UTF-8. The terminal
// display draws cells with it; kvtool turns the bytes of data files into
// UTF-8 text and back with it, so that a file, the screen and a CSV or SQL
// export show the same characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::text {

// The glyph of a cell byte as UTF-8. Control bytes show the pictures the PC
// character set has for them; 0x00 and 0xFF show as blanks.
std::string_view cp437_to_utf8(std::uint8_t byte);

// The cell byte for a typed character, or nothing when code page 437 has no
// such character (control codes included: they are never typed).
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

// Appends the UTF-8 form of a code point.
void append_utf8(char32_t code_point, std::string &out);

// The code point of the UTF-8 sequence at text[at] and its length in bytes;
// nothing when the bytes there are not UTF-8 (a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate, beyond U+10FFFF).
struct Decoded {
  char32_t code_point;
  std::size_t length;
};
std::optional<Decoded> decode_utf8(std::string_view text, std::size_t at);

// Bytes of a file as text: each byte its glyph, except that 0xFF is the
// no-break space (U+00A0) it stands for, so that every byte but 0x00 comes
// back from file_bytes() as itself. 0x00 shows as a blank, as on the screen.
std::string file_text(std::string_view bytes);

// Text back to the bytes of a file: ASCII as itself, the glyphs of
// file_text() as their bytes, and the control codes U+0001 to U+001F and
// U+007F as the bytes of the same value. On failure, the character (counted
// from 1) that code page 437 has no byte for, or whose UTF-8 is broken.
struct FileBytes {
  std::string bytes;          // what the text turned into, up to the failure
  std::size_t failed_at = 0;  // 0: the whole text converted; else its character number
  char32_t code_point = 0;    // the character refused (0 where the UTF-8 is broken)
  bool broken_utf8 = false;
  bool ok() const { return failed_at == 0; }
};
FileBytes file_bytes(std::string_view text);

// How many characters a UTF-8 text holds (a broken byte counts as one).
std::size_t utf8_length(std::string_view text);

}  // namespace kv::text
