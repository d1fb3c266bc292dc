// The names the file dialogs of korvane and part build from its entry text: a path on
// the chosen drive, the upper-cased name of a set or index file, and a name
// with its extension replaced. Every result fits the buffer it is meant for;
// text that would not fit is refused rather than cut.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kv::dialogs {

// The entry field's text is read up to this many characters.
inline constexpr std::size_t kEntryChars = 32;
// The composed path buffer, the file-name buffer and the step file name
// hold 80 bytes, fmname 79 (the terminating zero included).
inline constexpr std::size_t kPathBuffer = 80;

// A path from the entry text. A text with a drive ("x:...") is the path
// itself; otherwise, once "Set" chose a drive, it is the drive's root
// ("c:\") followed by the text without its leading backslashes, so that
// "x\y" and "\x\y" both name c:\x\y. Empty when no drive is known or the
// path would not fit `capacity` bytes with its zero.
std::optional<std::string> compose_path(std::string_view drive_root, bool drive_set, std::string_view text,
                                        std::size_t capacity = kPathBuffer);

// True when the text names its own drive ("c:...").
bool names_drive(std::string_view text);

// The name of a form's set file (extension "SET") or index file ("IDX"):
// letters up to the first '.' upper-cased, everything after it replaced by
// the extension; a name without '.' keeps no extension. Empty when the
// result would not fit `capacity` bytes with its zero.
std::optional<std::string> form_file_name(std::string_view text, std::string_view extension,
                                          std::size_t capacity = kPathBuffer);

// path with the extension of its last component replaced by (or, without
// one, given) `extension`; an extension that is `extension` in other
// capitals is kept as it is. Empty when it would not fit.
std::optional<std::string> with_extension(std::string_view path, std::string_view extension,
                                          std::size_t capacity = kPathBuffer);

// Copies text into a buffer of `capacity` bytes with its zero; false (and
// the buffer untouched) when it does not fit.
bool put_text(char *buffer, std::size_t capacity, std::string_view text);

}  // namespace kv::dialogs
