// The search key of a key field as the index holds it. Entries are aligned
// before they are stored, so the key text of a right-aligned key field is
// aligned the same way before the look-up; what the field shows stays as
// typed.
#include <string>

#include "entry/entry.h"
#include "korvane/cells.h"

namespace korvane::entry {
namespace {

bool letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool blank_or_comma(char c) { return c == ' ' || c == ','; }

// One right step of the alignment at cell i: whether its byte is dropped
// (the bytes before it move one cell right and the first cell becomes a
// blank).
bool drops_alpha(const std::string &s, std::size_t i) {
  const auto d = static_cast<unsigned char>(s[i]);
  if (d != ' ') return !letter(d);
  if (i == 0) return false;
  // A single blank between two words stays.
  const bool single = s[i - 1] != ' ' && i + 1 < s.size() && s[i + 1] != ' ';
  return !single;
}
bool drops_number(const std::string &s, std::size_t i) {
  const auto d = static_cast<unsigned char>(s[i]);
  if (d == ' ') return i != 0;
  return !digit(d) && d != '+' && d != '-';
}

// Repeats the passes of the right steps until the last cell holds an
// accepted byte, or a pass changes nothing (data no step accepts).
template <class Accept, class Drops>
std::string align_right(std::string s, Accept accept, Drops drops) {
  for (;;) {
    bool changed = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (i + 1 == s.size() && accept(static_cast<unsigned char>(s[i]))) return s;
      if (!drops(s, i)) continue;
      const std::string moved = ' ' + s.substr(0, i);
      changed = changed || moved != s.substr(0, i + 1);
      s.replace(0, i + 1, moved);
    }
    if (!changed) return s;
  }
}

}  // namespace

bool key_text_empty(unsigned char code, std::string_view text) {
  if (code != FLD_ALPKY_R && code != FLD_NUMKY_R) return text.empty() || blank_or_comma(text.front());
  for (const char c : text)
    if (!blank_or_comma(c)) return false;
  return true;
}

std::string aligned_key(unsigned char code, std::string_view typed) {
  const std::string text(typed);
  if (key_text_empty(code, text)) return text;
  if (code == FLD_ALPKY_R) return align_right(text, letter, drops_alpha);
  if (code == FLD_NUMKY_R) return align_right(text, digit, drops_number);
  return text;
}

}  // namespace korvane::entry
