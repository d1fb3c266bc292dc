// The file steps shared by the form file, set files, index headers and data
// files: every open first makes the file's drive the default drive and opens
// read/write with no sharing restriction; transfers are whole blocks.
#pragma once

#include <os2.h>

#include "kv/files.h"

#include <cstddef>
#include <string>

namespace kv::files {

// The text of a NUL-terminated name kept in a fixed buffer of `size` bytes;
// empty when the buffer holds no NUL (a name that would overrun it).
std::string name_in(const char *buffer, std::size_t size);
template <std::size_t N>
std::string name_in(const char (&buffer)[N]) {
  return name_in(buffer, N);
}
template <std::size_t N>
std::string name_in(const unsigned char (&buffer)[N]) {
  return name_in(reinterpret_cast<const char *>(buffer), N);
}

// Copies text and a NUL into a fixed buffer; false (and an empty buffer) when
// it does not fit.
bool put_name(char *buffer, std::size_t size, const std::string &text);
template <std::size_t N>
bool put_name(char (&buffer)[N], const std::string &text) {
  return put_name(buffer, N, text);
}
template <std::size_t N>
bool put_name(unsigned char (&buffer)[N], const std::string &text) {
  return put_name(reinterpret_cast<char *>(buffer), N, text);
}

// The path with its last three characters replaced (".FRM" -> ".SET").
std::string with_extension(const std::string &path, const char *ext3);

// The runtime's own files: the file's drive becomes the default drive first.
APIRET open_existing_on_drive(const std::string &path, HFILE *handle);
APIRET open_or_create(const std::string &path, HFILE *handle);
APIRET seek_to(HFILE handle, unsigned long offset);
// Reads up to n bytes; *got says how many came.
APIRET read_block(HFILE handle, void *buffer, ULONG n, ULONG *got);
// Writes n bytes; a short write counts as a failure.
APIRET write_block(HFILE handle, const void *buffer, ULONG n);

}  // namespace kv::files
