/*
 * Rewrites arbitrary bytes so that they can stand inside a generated string literal or a //
 * comment. Both writers take each byte as unsigned and share the same printable test and octal
 * escape.
 */
#include "c_text.h"

namespace part {
namespace {

// Always writes three digits, so a digit that follows in the text cannot join the escape: 0x3f
// gives \077.
std::string octal(unsigned char ch) {
  std::string s = "\\";
  s += static_cast<char>('0' + (ch >> 6));
  s += static_cast<char>('0' + ((ch >> 3) & 7));
  s += static_cast<char>('0' + (ch & 7));
  return s;
}

bool printable(unsigned char ch) { return ch >= 0x20 && ch < 0x7f; }

}  // namespace

std::string c_string_text(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto ch = static_cast<unsigned char>(c);
    if (ch == '\\') out += "\\\\";
    else if (ch == '"') out += "\\\"";
    else if (ch == '?' || !printable(ch)) out += octal(ch);
    else out += c;
  }
  return out;
}

std::string c_comment_text(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto ch = static_cast<unsigned char>(bytes[i]);
    if (ch == '?' || !printable(ch) || (ch == '\\' && i + 1 == bytes.size())) out += octal(ch);
    else out += bytes[i];
  }
  return out;
}

}  // namespace part
