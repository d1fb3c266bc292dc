// The rows of a COPY ... FROM STDIN (FORMAT binary): a header, each row as
// its field count and each field as a length and its bytes in the type's
// binary form (big-endian integers and doubles, dates as days since
// 2000-01-01, text as its bytes), and a trailer. Record text goes in as
// data only; it never becomes part of a statement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvtool::pg {

class CopyRows {
 public:
  void header();
  void row(int fields);
  void null();
  void int8(long long v);
  void float8(double v);
  void date(std::int32_t days_since_2000);
  void text(std::string_view utf8);
  void trailer();

  const std::string &bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }

 private:
  void word16(std::uint16_t v);
  void word32(std::uint32_t v);
  void word64(std::uint64_t v);
  std::string bytes_;
};

// Days from 2000-01-01 to the date; nullopt when it is no day of the
// calendar (month 13, February 30).
std::optional<std::int32_t> days_since_2000(int year, int month, int day);

// Whether the bytes are UTF-8 without NUL, as a text column takes them.
bool valid_text(std::string_view bytes);
// Each byte as the Latin-1 character of its value, in UTF-8 (NUL as U+FFFD).
std::string latin1_to_utf8(std::string_view bytes);

}  // namespace kvtool::pg
