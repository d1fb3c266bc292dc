// A field's data as kvtool's CSV carries it, both ways: the text of a field
// of the form in the cell buffers, and a text put into a field's cells the
// way a user types it, ready for the entry checks. Both work on the bytes of
// the files; kv/cp437.h turns them into UTF-8 and back.
#pragma once

#include <kv/form_tools.h>

#include <optional>
#include <string>
#include <string_view>

namespace kvtool {

// The library's value of the field, except that a field without alignment
// (AlpNum, AlNmKy, ASCII, AsciiKy) keeps its leading blanks, which are data.
std::string field_text(const kv::records::Field &field);

// Types text (code page 437 bytes, as the files hold them) into the
// field's data cells (all blank first). A text laid out
// like field_text's (the field's labels at their places) goes in cell for
// cell; otherwise a name is split at its commas, money is read as a decimal
// number ("12.5" is 12 dollars 50 cents) and a date as M/D/YY, M/D/YYYY or
// YYYY-MM-DD. nullopt, or why the text cannot go in (in UTF-8, naming the
// limit the text goes beyond: the field's cells, or a money field's digits
// before and after the point).
std::optional<std::string> type_into(const kv::records::Field &field, std::string_view text);

}  // namespace kvtool
