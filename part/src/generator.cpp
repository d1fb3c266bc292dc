// The run's globals and the names made from the typed path and the form.
#include "generator.h"
#include "part_state.h"

#include "korvane/forms.h"

namespace part {

PartState g_part;

Generator &gen() { return g_part.generator; }

void reset_program() { g_part = PartState{}; }

MemberLine &line(int n) { return gen().lines.at(static_cast<std::size_t>(n)); }

std::string with_first_dot_extension(const std::string &path, const char *extension) {
  const std::size_t dot = path.find('.');
  return (dot == std::string::npos ? path : path.substr(0, dot)) + "." + extension;
}

namespace {

bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string structure_name() {
  // The base name of the set file path in row 0: after its last '\' or
  // ':', up to its '.'; a path without '.' ends where the path does (a
  // blank, zero or control byte) or at the end of the row.
  std::size_t start = 0;
  for (std::size_t c = 0; c < max_col; ++c)
    if (wbuf[c] == '\\' || wbuf[c] == ':') start = c + 1;
  std::string name;
  for (std::size_t c = start; c < max_col; ++c) {
    const auto ch = static_cast<unsigned char>(wbuf[c]);
    if (ch == '.' || ch <= ' ' || ch >= 0x7f) break;
    // Upper-case letters become lower case; anything that cannot stand in
    // a C name becomes '_', so the name is an identifier and a file name
    // without separators.
    if (ch >= 'A' && ch <= 'Z') name += static_cast<char>(ch + 32);
    else if (is_letter(ch) || is_digit(ch) || ch == '_') name += static_cast<char>(ch);
    else name += '_';
  }
  const int slot = FPT / kFormBytes + 1;
  if (name.empty()) return "form_" + std::to_string(slot);
  if (is_digit(static_cast<unsigned char>(name[0]))) return "form_" + name;
  return name;
}

int form_own_number() {
  const auto tens = static_cast<unsigned char>(wbuf[0]), ones = static_cast<unsigned char>(wbuf[1]);
  if (!is_digit(tens)) return 0;
  return is_digit(ones) ? (tens - '0') * 10 + (ones - '0') : tens - '0';
}

}  // namespace part
