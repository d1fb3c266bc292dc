#include <kv/host_files.h>

#include "drive_table.h"
#include "handle_table.h"
#include "host_calls.h"

namespace kv::dos {

bool handle_host_path(HFILE handle, std::string &out) {
  std::lock_guard guard(layer_mutex());
  OpenFile *file = find_handle(handle);
  if (file == nullptr || file->kind != OpenFile::Kind::file || file->host_name.empty()) return false;
  if (file->host_name.front() != '/') {
    // Made absolute once: the journal must name the file for every program.
    const auto full = host::realpath(file->host_name);
    if (!full) return false;
    file->host_name = *full;
  }
  out.assign(file->host_name);
  return true;
}

std::optional<std::string> handle_host_path(HFILE handle) {
  std::string path;
  if (!handle_host_path(handle, path)) return std::nullopt;
  return path;
}

int handle_descriptor(HFILE handle) {
  std::lock_guard guard(layer_mutex());
  OpenFile *file = find_handle(handle);
  return file == nullptr || file->kind != OpenFile::Kind::file ? -1 : file->fd;
}

}  // namespace kv::dos
