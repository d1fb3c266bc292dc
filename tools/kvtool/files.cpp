/*
 * Turns a file name into an open OS/2 handle by two routes: a command-line path is first
 * translated by os2_path_for, a listed name goes on as it is. Both end in open_os2, and a failure
 * comes back as nullopt without a message, so the caller reports it.
 */
#include "files.h"

#include <kv/drives.h>
#include <kv/files.h>

#include <cctype>
#include <string>

namespace kvtool {

namespace {

std::optional<HFILE> open_os2(const std::string &name, bool read_only) {
  // The name's drive becomes the default drive first, as the library's
  // opens do.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    DosSetDefaultDisk(static_cast<ULONG>(std::toupper(static_cast<unsigned char>(name[0])) - 'A' + 1));
  // For "c:\X.DAT" the drive set above is 'C' - 'A' + 1 = 3, and it stays the default after the
  // call.
  HFILE h = 0;
  const auto access = read_only ? kv::files::Access::kReadOnly : kv::files::Access::kReadWrite;
  if (kv::files::open_existing(name, &h, access) != NO_ERROR) return std::nullopt;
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
