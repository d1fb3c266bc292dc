/*
 * Builds a binary COPY stream in memory, each CopyRows method appending to one shared buffer. The
 * caller writes the header once, then for each row its field count followed by exactly that many
 * field calls, and last the trailer; the count is not checked here. The free functions prepare
 * values: days_since_2000 yields what date() takes, valid_text tells whether bytes may go to
 * text(), which does no checking itself, and latin1_to_utf8 turns arbitrary bytes into text that
 * passes that test.
 */
#include "pg_copy.h"

#include <bit>
#include <cstring>

namespace kvtool::pg {

// Shifting fixes the byte order whatever the host's: 1005 (0x03ED) goes out as 03 ED.
void CopyRows::word16(std::uint16_t v) {
  bytes_ += static_cast<char>(v >> 8);
  bytes_ += static_cast<char>(v & 0xFF);
}

void CopyRows::word32(std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes_ += static_cast<char>((v >> shift) & 0xFF);
}

void CopyRows::word64(std::uint64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8) bytes_ += static_cast<char>((v >> shift) & 0xFF);
}

void CopyRows::header() {
  static constexpr char kSignature[] = "PGCOPY\n\377\r\n";
  bytes_.append(kSignature, sizeof kSignature);  // with its closing NUL, which is part of it
  word32(0);                                     // flags: no OIDs
  word32(0);                                     // no header extension
}

void CopyRows::row(int fields) { word16(static_cast<std::uint16_t>(fields)); }

// A length of -1 with no bytes after it; an empty text has length 0 instead.
void CopyRows::null() { word32(0xFFFFFFFFu); }

void CopyRows::int8(long long v) {
  word32(8);
  word64(static_cast<std::uint64_t>(v));
}

void CopyRows::float8(double v) {
  word32(8);
  word64(std::bit_cast<std::uint64_t>(v));
}

void CopyRows::date(std::int32_t days) {
  word32(4);
  word32(static_cast<std::uint32_t>(days));
}

void CopyRows::text(std::string_view utf8) {
  word32(static_cast<std::uint32_t>(utf8.size()));
  bytes_.append(utf8);
}

// Stands where a row's field count would, as -1.
void CopyRows::trailer() { word16(0xFFFF); }

std::optional<std::int32_t> days_since_2000(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Must come before the table lookup, which month - 1 indexes.
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  // Days from the civil date (proleptic Gregorian), counted from 1970-01-01.
  const int y = year - (month <= 2 ? 1 : 0);
  // Rounds down for negative years too: y = -1 gives era -1 and yoe 399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Counts from March 1, so a leap day falls at the year's end: March 1 is 0, January 1 is 306.
  const int doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 2000-01-01, era 4 and doe 146037 give 10957, hence 0 below.
  const long days_1970 = static_cast<long>(era) * 146097 + doe - 719468;
  return static_cast<std::int32_t>(days_1970 - 10957);  // 1970-01-01 to 2000-01-01
}

bool valid_text(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    int more = 0;
    std::uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) more = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) more = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) more = 3, cp = c & 0x07;
    else return false;
    // Keeps the loop below from reading past the end of a cut-off sequence.
    if (i + static_cast<std::size_t>(more) >= s.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // C0 80, for one, decodes to 0, below the least 0x80, so a disguised NUL is refused.
    if (cp < kLeast[more] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) out += "\xEF\xBF\xBD";
    else if (c < 0x80) out += ch;
    else {
      // 0xE9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace kvtool::pg
