/*
 * Words the refusal of a character and picks its check code, both from the code of the field's
 * type. The two switches group the types alike, so a type given a case in one needs its place in
 * the other as well. Nothing is kept between calls: the position and the text before the character
 * come from the caller.
 */
#include "refusals.h"

#include <korvane/cells.h>
#include <korvane/forms.h>
#include <kv/cp437.h>

#include <algorithm>
#include <cstdio>

namespace kvtool {

std::string type_takes(unsigned char field_code, unsigned char cell_code) {
  const std::string type = field_type_name(field_code);
  switch (field_code) {
    case FLD_ALPHA_L:
    case FLD_ALPHA_R:
    case FLD_ALPKY_L:
    case FLD_ALPKY_R: return type + " takes the letters A to Z and a to z and blanks";
    case FLD_ALPNAME:
    case FLD_ALPNAMEKY: return type + " takes the letters A to Z and a to z, blanks and ' , - . :";
    case FLD_ALPNUM:
    case FLD_ALNMKY: return type + " takes the letters A to Z and a to z, digits, blanks and - . # / ,";
    case FLD_ASCII:
    case FLD_ASCIIKY: return type + " takes the characters from space to ~";
    case FLD_MONTH: return "a date takes digits";
    default: break;
  }
  // The field's code is the same for dollars and cents; just the cell's own code rules out the
  // blanks and sign allowed below.
  if (cell_code == FLD_CENT) return "the cents take digits";
  return type + " takes digits, blanks and a + or - sign right before the first digit";
}

int entry_code_for(unsigned char field_code, std::string_view value_before) {
  switch (field_code) {
    case FLD_ALPHA_L:
    case FLD_ALPHA_R:
    case FLD_ALPKY_L:
    case FLD_ALPKY_R: return ENTRY_ALPHA;
    case FLD_ALPNAME:
    case FLD_ALPNAMEKY: return ENTRY_NAME;
    case FLD_ALPNUM:
    case FLD_ALNMKY: return ENTRY_ALPNUM;
    case FLD_ASCII:
    case FLD_ASCIIKY: return ENTRY_ASCII;
    case FLD_MONTH: {
      // After "12/" one separator is counted, which gives the day; after "12/03-" two, which gives
      // the year, as do more.
      const auto parts =
          std::count_if(value_before.begin(), value_before.end(), [](char c) { return c == '/' || c == '-'; });
      return parts == 0 ? ENTRY_MONTH : parts == 1 ? ENTRY_DAY : ENTRY_YEAR;
    }
    default: return ENTRY_NUMBER;
  }
}

std::string character_named(std::size_t n, char32_t code_point) {
  std::string glyph;
  if (code_point < 0x20 || code_point == 0x7F) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code_point));
    return "character " + std::to_string(n) + ", " + hex + ", a control code,";
  }
  kv::text::append_utf8(code_point, glyph);
  return "character " + std::to_string(n) + ", \"" + glyph + "\",";
}

std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto d = kv::text::decode_utf8(text, i);
    // A failed decode has no length to step over, so what was decoded so far is returned.
    if (!d) break;
    out += d->code_point;
    i += d->length;
  }
  return out;
}

}  // namespace kvtool
