/*
 * Wraps the OS/2 file calls and moves names between fixed buffers and strings. Each open ends in
 * open_with, which leaves the handle 0 on failure; only the two drive-aware opens change the
 * default drive first. Blocks are read and written at the handle's current position, so callers
 * seek beforehand.
 */
#include "files/file_io.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace kv::files {

std::string name_in(const char *buffer, std::size_t size) {
  const void *nul = std::memchr(buffer, '\0', size);
  if (nul == nullptr) return {};
  return std::string(buffer, static_cast<const char *>(nul));
}

bool put_name(char *buffer, std::size_t size, const std::string &text) {
  if (size == 0) return false;
  // The extra byte is the NUL, so 8 bytes hold at most 7 characters. Text with an inner NUL is
  // refused because name_in would cut it short there.
  if (text.size() + 1 > size || text.find('\0') != std::string::npos) {
    buffer[0] = '\0';
    return false;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

std::string with_extension(const std::string &path, const char *ext3) {
  // A shorter path would make size() - 3 wrap around and substr throw.
  if (path.size() < 3) return path;
  return path.substr(0, path.size() - 3) + ext3;
}

namespace {

// "C:\DIR\NAME" makes C: the default drive before the open.
void use_drive_of(const std::string &path) {
  // Drives count from 1, so "c:" gives 'C' - 'A' + 1 = 3.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    DosSetDefaultDisk(static_cast<ULONG>(std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1));
}

APIRET open_with(const std::string &path, HFILE *handle, ULONG action_flags, Access access) {
  *handle = 0;
  ULONG action = 0;
  const APIRET rc = DosOpen(path.c_str(), handle, &action, 0, FILE_NORMAL, action_flags,
                            static_cast<ULONG>(access) | OPEN_SHARE_DENYNONE, nullptr);
  if (rc != NO_ERROR) *handle = 0;
  return rc;
}

}  // namespace

APIRET open_existing(const std::string &path, HFILE *handle, Access access) {
  return open_with(path, handle, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW, access);
}

bool missing(APIRET rc) { return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND; }

bool exists(const std::string &path) {
  File probe;
  // Other failures, such as denied access, still count as existing.
  return !missing(open_existing(path, probe.out(), Access::kReadOnly));
}

APIRET open_existing_on_drive(const std::string &path, HFILE *handle) {
  *handle = 0;
  if (path.empty()) return ERROR_FILE_NOT_FOUND;
  use_drive_of(path);
  return open_existing(path, handle);
}

APIRET open_or_create(const std::string &path, HFILE *handle) {
  *handle = 0;
  if (path.empty()) return ERROR_FILE_NOT_FOUND;
  use_drive_of(path);
  return open_with(path, handle, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, Access::kReadWrite);
}

APIRET seek_to(HFILE handle, unsigned long offset) {
  // The distance is signed; a larger offset could turn negative in the cast.
  if (offset > static_cast<unsigned long>(LONG_MAX)) return ERROR_NEGATIVE_SEEK;
  ULONG at = 0;
  return DosSetFilePtr(handle, static_cast<LONG>(offset), FILE_BEGIN, &at);
}

APIRET read_block(HFILE handle, void *buffer, ULONG n, ULONG *got) {
  *got = 0;
  return DosRead(handle, buffer, n, got);
}

APIRET write_block(HFILE handle, const void *buffer, ULONG n) {
  ULONG done = 0;
  const APIRET rc = DosWrite(handle, buffer, n, &done);
  if (rc != NO_ERROR) return rc;
  // DosWrite can report success after writing fewer bytes, as on a full disk.
  return done == n ? NO_ERROR : ERROR_WRITE_FAULT;
}

}  // namespace kv::files
