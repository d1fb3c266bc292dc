// OS/2 path syntax: "[D:][\]name\name...", backslashes or slashes, names
// compared without regard to case. Pure text work; nothing here touches the disk.
#pragma once

#include <os2dos.h>

#include <string>
#include <string_view>
#include <vector>

namespace kv::dos {

constexpr int drive_count = 26;
constexpr std::size_t max_name_length = 255;

// Reads a caller's NUL-terminated path without looking past CCHMAXPATH bytes.
// Fails with ERROR_FILENAME_EXCED_RANGE when no NUL is found by then and with
// ERROR_INVALID_PARAMETER for a null pointer.
APIRET bounded_path(PCSZ text, std::string_view &out);

struct Os2Path {
  int drive = 0;                   // 0 is A:
  std::vector<std::string> names;  // from the drive's root, no "." or ".."
};

// Turns text into a fully qualified path: the drive is the one named or
// default_drive; a path without a leading separator continues current_dir
// (names from the root; from the root itself when current_dir is null).
// ".." above the root stays at the root, as at any OS/2 root. Fails with
// ERROR_INVALID_NAME or ERROR_FILENAME_EXCED_RANGE.
APIRET qualify(std::string_view text, int default_drive, const std::vector<std::string> &(*current_dir)(int drive),
               Os2Path &out);

bool same_name(std::string_view a, std::string_view b);

// True for "PRN" and "PRN:" in any case: the printer device.
bool is_printer_name(std::string_view text);

}  // namespace kv::dos
