/*
 * Turns typed text into names and paths that fit a fixed-size buffer. The three builders return
 * nothing when the result and its terminating zero exceed the capacity, so no name comes back cut
 * short; put_text holds to the same limit when it copies into a char buffer. The functions share
 * no state and do not touch the disk, so a returned name does not mean that the file exists.
 */
#include "kv/dialogs/path_names.h"

#include <cctype>
#include <cstring>

namespace kv::dialogs {

namespace {

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

bool names_drive(std::string_view text) { return text.size() >= 2 && text[1] == ':'; }

std::optional<std::string> compose_path(std::string_view drive_root, bool drive_set, std::string_view text,
                                        std::size_t capacity) {
  std::string path;
  if (names_drive(text)) {
    path = text;
  } else {
    if (!drive_set) return std::nullopt;
    while (!text.empty() && text.front() == '\\') text.remove_prefix(1);
    path = std::string(drive_root) + std::string(text);
  }
  if (path.size() + 1 > capacity) return std::nullopt;
  return path;
}

std::optional<std::string> form_file_name(std::string_view text, std::string_view extension, std::size_t capacity) {
  std::string name;
  const std::size_t dot = text.find('.');
  // Only the part before the first dot is put in capitals, and the extension is added only if a
  // dot was typed: with extension dat, note.txt becomes NOTE.dat and note becomes NOTE.
  for (char ch : text.substr(0, dot)) name += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  if (dot != std::string_view::npos) name += '.' + std::string(extension);
  if (name.size() + 1 > capacity) return std::nullopt;
  return name;
}

std::optional<std::string> with_extension(std::string_view path, std::string_view extension, std::size_t capacity) {
  // The dot is looked for after the last separator, or dir.x\note would be cut inside the
  // directory name.
  const std::size_t last_separator = path.find_last_of("\\/:");
  const std::size_t start = last_separator == std::string_view::npos ? 0 : last_separator + 1;
  const std::size_t dot = path.find('.', start);
  std::string name(path.substr(0, dot));
  // Names match without regard to case, and a new file keeps the case it
  // was typed in: the wanted extension typed in capitals stays so.
  const std::string_view typed = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  name += '.' + std::string(same_letters(typed, extension) ? typed : extension);
  if (name.size() + 1 > capacity) return std::nullopt;
  return name;
}

bool put_text(char *buffer, std::size_t capacity, std::string_view text) {
  // A refusal comes before the first write, so the buffer keeps what it held.
  if (capacity == 0 || text.size() + 1 > capacity) return false;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

}  // namespace kv::dialogs
