// The words load uses for a value it refuses: which character of it, and
// what the field's type takes (the entry checks' own rules, in words).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvtool {

// "AlpKy (L) takes the letters A to Z and a to z and blanks": the type of
// field_code; cell_code is the refused cell's own code (a Cent cell of a
// money field takes digits only).
std::string type_takes(unsigned char field_code, unsigned char cell_code);

// The entry check's code (ENTRY_*) for a character a field of this type
// refuses; in a date, by the part it stands in (the separators before it).
int entry_code_for(unsigned char field_code, std::string_view value_before);

// Character n (from 1) of a value for a message: 'character 4, "é",' or,
// for a control code, which shows as nothing, 'character 4, U+0015, a
// control code,'.
std::string character_named(std::size_t n, char32_t code_point);

// The code points of UTF-8 text, up to the first broken sequence.
std::u32string code_points(std::string_view text);

}  // namespace kvtool
