/*
 * Opens existing files through DosOpen, from a command line path turned into an OS/2 name first or
 * from a name used as it stands. Both end in one helper, which returns a handle the caller must
 * close, or nullopt.
 */
#include "files.h"

#include <kv/drives.h>

#include <cctype>
#include <string>

namespace kvtool {

namespace {

// Drives count from 1, so "C:" selects 3, and the default drive stays changed afterwards.
std::optional<HFILE> open_os2(const std::string &name, bool read_only) {
  // The name's drive becomes the default drive first, as the library's
  // opens do.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    DosSetDefaultDisk(static_cast<ULONG>(std::toupper(static_cast<unsigned char>(name[0])) - 'A' + 1));
  HFILE h = 0;
  ULONG action = 0;
  if (DosOpen(name.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
              (read_only ? OPEN_ACCESS_READONLY : OPEN_ACCESS_READWRITE) | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    return std::nullopt;
  return h;
}

}  // namespace

std::optional<HFILE> open_existing(std::string_view path, bool read_only) {
  const auto name = kv::dos::os2_path_for(path);
  if (!name) return std::nullopt;
  return open_os2(*name, read_only);
}

std::optional<HFILE> open_listed(std::string_view name, bool read_only) {
  if (name.empty()) return std::nullopt;
  return open_os2(std::string(name), read_only);
}

}  // namespace kvtool
