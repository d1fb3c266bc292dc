#include "files.h"

#include <kv/drives.h>

#include <string>

namespace kvtool {

std::optional<HFILE> open_existing(std::string_view path) {
  const auto name = kv::dos::os2_path_for(path);
  if (!name) return std::nullopt;
  HFILE h = 0;
  ULONG action = 0;
  if (DosOpen(name->c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    return std::nullopt;
  return h;
}

}  // namespace kvtool
