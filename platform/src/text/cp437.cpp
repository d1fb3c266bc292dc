/*
 * Converts between code page 437 bytes and Unicode, with one 256-entry table behind both
 * directions. Drawing takes the ready-made UTF-8 of a byte, while a typed character is looked up
 * by searching the table backwards. Whole files go through file_text and come back through
 * file_bytes, which decodes the UTF-8 one character at a time and stops at the first it cannot
 * store. Byte 0x00 reads as a space and so comes back as 0x20; the other bytes survive the round
 * trip.
 */
#include "kv/cp437.h"

#include <array>
#include <string>

namespace kv::text {
namespace {

// Unicode of every code page 437 byte, 0x00 to 0xFF.
constexpr std::array<char32_t, 256> kCodePoints = {
    // 0x00
    0x0020,
    0x263A,
    0x263B,
    0x2665,
    0x2666,
    0x2663,
    0x2660,
    0x2022,
    0x25D8,
    0x25CB,
    0x25D9,
    0x2642,
    0x2640,
    0x266A,
    0x266B,
    0x263C,
    // 0x10
    0x25BA,
    0x25C4,
    0x2195,
    0x203C,
    0x00B6,
    0x00A7,
    0x25AC,
    0x21A8,
    0x2191,
    0x2193,
    0x2192,
    0x2190,
    0x221F,
    0x2194,
    0x25B2,
    0x25BC,
    // 0x20 to 0x7E are ASCII
    0x20,
    0x21,
    0x22,
    0x23,
    0x24,
    0x25,
    0x26,
    0x27,
    0x28,
    0x29,
    0x2A,
    0x2B,
    0x2C,
    0x2D,
    0x2E,
    0x2F,
    0x30,
    0x31,
    0x32,
    0x33,
    0x34,
    0x35,
    0x36,
    0x37,
    0x38,
    0x39,
    0x3A,
    0x3B,
    0x3C,
    0x3D,
    0x3E,
    0x3F,
    0x40,
    0x41,
    0x42,
    0x43,
    0x44,
    0x45,
    0x46,
    0x47,
    0x48,
    0x49,
    0x4A,
    0x4B,
    0x4C,
    0x4D,
    0x4E,
    0x4F,
    0x50,
    0x51,
    0x52,
    0x53,
    0x54,
    0x55,
    0x56,
    0x57,
    0x58,
    0x59,
    0x5A,
    0x5B,
    0x5C,
    0x5D,
    0x5E,
    0x5F,
    0x60,
    0x61,
    0x62,
    0x63,
    0x64,
    0x65,
    0x66,
    0x67,
    0x68,
    0x69,
    0x6A,
    0x6B,
    0x6C,
    0x6D,
    0x6E,
    0x6F,
    0x70,
    0x71,
    0x72,
    0x73,
    0x74,
    0x75,
    0x76,
    0x77,
    0x78,
    0x79,
    0x7A,
    0x7B,
    0x7C,
    0x7D,
    0x7E,
    0x2302,
    // 0x80
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    // 0x90
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    // 0xA0
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    // 0xB0
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    // 0xC0
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    // 0xD0
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 0xE0
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    // 0xF0
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x0020,
};

// The UTF-8 of each byte, built once so that drawing does no encoding.
struct Utf8Table {
  // Indexed by the byte itself, in step with kCodePoints.
  std::array<std::string, 256> glyphs;
  Utf8Table() {
    for (std::size_t i = 0; i < glyphs.size(); ++i) append_utf8(kCodePoints[i], glyphs[i]);
  }
};

// Built on the first call and kept until the program ends, so views into its strings stay valid
// between calls.
const Utf8Table &utf8_table() {
  static const Utf8Table table;
  return table;
}

}  // namespace

// The size of the code point picks one to four bytes: a lead byte that tells the length, then six
// bits in each following byte. 0x2592 takes the three-byte branch and becomes E2 96 92. Surrogates
// and values beyond 0x10FFFF are not checked here, so callers must pass real characters.
void append_utf8(char32_t cp, std::string &out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The view points into the static table and needs no copy. Bytes 0x00 and 0xFF both give a plain
// space here; file_text treats 0xFF separately.
std::string_view cp437_to_utf8(std::uint8_t byte) { return utf8_table().glyphs[byte]; }

std::optional<std::uint8_t> unicode_to_cp437(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<std::uint8_t>(cp);
  // The table holds a plain space for 0xFF, so the search below could not find this one and stops
  // short of that entry.
  if (cp == 0x00A0) return 0xFF;  // no-break space
  // Typed characters are letters and signs; the control pictures of
  // 0x01..0x1F are never keyed in, so the search starts at 0x7F.
  for (std::size_t i = 0x7F; i < 0xFF; ++i) {
    if (kCodePoints[i] == cp) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

// Reads the one character that starts at byte offset at. The end of the string and malformed input
// both give nullopt, so callers test the offset first to tell them apart.
std::optional<Decoded> decode_utf8(std::string_view s, std::size_t at) {
  if (at >= s.size()) return std::nullopt;
  const auto c = static_cast<unsigned char>(s[at]);
  if (c < 0x80) return Decoded{c, 1};
  // The top bits of the lead byte give the length: 0xC3 means 2, 0xE2 means 3, 0xF0 means 4. A
  // stray continuation byte such as 0x80 gives 0 and is refused, as is a sequence cut off by the
  // end of the string.
  const std::size_t n = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || at + n > s.size()) return std::nullopt;
  // Keeps only the payload of the lead byte: 5, 4 or 3 bits for lengths 2, 3 and 4.
  char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const auto next = static_cast<unsigned char>(s[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // For C3 A9, the 3 from the lead byte is shifted up by six and joined with 0x29, which gives
    // 0xE9.
    cp = (cp << 6) | (next & 0x3F);
  }
  // The shortest form only, no surrogates, nothing beyond Unicode.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // kLeast is indexed by the length: C0 80 decodes to 0, below the 0x80 that two bytes must reach,
  // and is refused.
  if (cp < kLeast[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::nullopt;
  return Decoded{cp, n};
}

std::string file_text(std::string_view bytes) {
  std::string out;
  // Only a lower bound, as bytes outside ASCII grow to two or three.
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    // Byte 0xFF becomes a no-break space rather than the table's plain one, or file_bytes would
    // turn it into 0x20.
    if (b >= 0x20 && b < 0x7F) out += c;
    else if (b == 0xFF) append_utf8(0x00A0, out);
    else out += cp437_to_utf8(b);
  }
  return out;
}

namespace {

// The byte a character of a file's text stands for.
std::optional<std::uint8_t> file_byte(char32_t cp) {
  // Raw control characters keep their own value, so a line feed in the text stays 0x0A. Zero has
  // no byte and makes file_bytes fail.
  if (cp < 0x20 || cp == 0x7F)
    return cp == 0 ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(cp));
  if (const auto typed = unicode_to_cp437(cp)) return typed;
  // The control pictures that unicode_to_cp437 leaves out: 0x25D9 gives 0x0A. Entry 0 is a space,
  // which is already handled above.
  for (std::size_t i = 1; i < 0x20; ++i)
    if (kCodePoints[i] == cp) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

}  // namespace

// On failure, failed_at is the position of the character, counted from 1 in characters and not in
// bytes, and bytes holds what was converted before it. code_point is filled in only when the
// character decoded well but has no byte.
FileBytes file_bytes(std::string_view text) {
  FileBytes out;
  out.bytes.reserve(text.size());
  std::size_t number = 1;
  for (std::size_t i = 0; i < text.size(); ++number) {
    const auto d = decode_utf8(text, i);
    if (!d) {
      out.failed_at = number;
      out.broken_utf8 = true;
      return out;
    }
    const auto byte = file_byte(d->code_point);
    if (!byte) {
      out.failed_at = number;
      out.code_point = d->code_point;
      return out;
    }
    out.bytes += static_cast<char>(*byte);
    i += d->length;
  }
  return out;
}

// Counts characters, taking each byte that does not decode as one, so the loop moves on through
// broken text too.
std::size_t utf8_length(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) {
    const auto d = decode_utf8(text, i);
    i += d ? d->length : 1;
  }
  return n;
}

}  // namespace kv::text
