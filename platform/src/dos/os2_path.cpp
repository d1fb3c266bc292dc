/*
 * Turns path text from a program into a drive number plus a list of names, working on text alone.
 * bounded_path measures the raw text, and qualify then splits it, resolves "." and "..", and
 * checks each new name. same_name supplies the case-blind comparison that is_printer_name builds
 * on.
 */
#include "os2_path.h"

#include <cstring>

namespace kv::dos {
namespace {

// Folds ASCII letters only; any other byte must match exactly.
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool valid_name(std::string_view name) {
  if (name.find_first_not_of('.') == std::string_view::npos) return false;  // "...": no name
  // Unsigned, so bytes from 0x80 up are not taken for control characters.
  for (unsigned char c : name) {
    if (c < 0x20 || std::strchr("\"*:<>?|", c) != nullptr) return false;
  }
  return true;
}

}  // namespace

APIRET bounded_path(PCSZ text, std::string_view &out) {
  if (text == nullptr) return ERROR_INVALID_PARAMETER;
  // The NUL must lie within the first CCHMAXPATH bytes, so the text itself is at most CCHMAXPATH -
  // 1 long. The resulting view points into the caller's buffer.
  const void *nul = std::memchr(text, 0, CCHMAXPATH);
  if (nul == nullptr) return ERROR_FILENAME_EXCED_RANGE;
  out = std::string_view(text, static_cast<const char *>(nul) - text);
  return NO_ERROR;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool is_printer_name(std::string_view text) { return same_name(text, "PRN") || same_name(text, "PRN:"); }

APIRET qualify(std::string_view text, int default_drive, const std::vector<std::string> &(*current_dir)(int drive),
               Os2Path &out) {
  if (text.empty()) return ERROR_INVALID_NAME;
  int drive = default_drive;
  if (text.size() >= 2 && text[1] == ':') {
    char letter = fold(text[0]);
    if (letter < 'A' || letter > 'Z') return ERROR_INVALID_NAME;
    drive = letter - 'A';
    text.remove_prefix(2);
  }
  std::vector<std::string> names;
  // A bare "D:" leaves the text empty here and so means that drive's current directory.
  if (current_dir != nullptr && (text.empty() || !is_separator(text.front()))) names = current_dir(drive);
  // Each name adds one for a separator or the final NUL: "D:\A\BC" counts 3 + 2 + 3 = 8, its 7
  // characters and the NUL.
  std::size_t length = 3;  // "D:\"
  for (const auto &name : names) length += name.size() + 1;
  while (!text.empty()) {
    std::size_t end = 0;
    while (end < text.size() && !is_separator(text[end])) ++end;
    std::string_view name = text.substr(0, end);
    text.remove_prefix(end < text.size() ? end + 1 : end);
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!names.empty()) {
        length -= names.back().size() + 1;
        names.pop_back();
      }
      continue;
    }
    if (name.size() > max_name_length) return ERROR_FILENAME_EXCED_RANGE;
    if (!valid_name(name)) return ERROR_INVALID_NAME;
    names.emplace_back(name);
    length += name.size() + 1;
    // Checked as we go, so that a long current directory plus a long tail
    // cannot build up a huge path before it is refused.
    if (length > CCHMAXPATH) return ERROR_FILENAME_EXCED_RANGE;
  }
  // Catches a current directory that is too long by itself when the text added no name.
  if (length > CCHMAXPATH) return ERROR_FILENAME_EXCED_RANGE;
  out.drive = drive;
  out.names = std::move(names);
  return NO_ERROR;
}

}  // namespace kv::dos
