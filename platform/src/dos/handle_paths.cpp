/*
 * Answers questions about an open handle: its absolute host path, its descriptor, its size and how
 * far it has been written. The functions taking an HFILE lock layer_mutex() and look the handle up
 * afresh, while absolute_host_name expects its caller to hold that mutex already.
 */
#include <kv/host_files.h>

#include "drive_table.h"
#include "handle_table.h"
#include "host_calls.h"

namespace kv::dos {

const std::string *absolute_host_name(OpenFile &file) {
  if (file.kind != OpenFile::Kind::file || file.host_name.empty()) return nullptr;
  if (file.host_name.front() != '/') {
    const auto full = host::realpath(file.host_name);
    if (!full) return nullptr;
    // The resolved name replaces the stored one, so later calls skip realpath and a change of the
    // working directory can no longer alter it.
    file.host_name = *full;
  }
  return &file.host_name;
}

bool handle_host_path(HFILE handle, std::string &out) {
  std::lock_guard guard(layer_mutex());
  OpenFile *file = find_handle(handle);
  const std::string *name = file == nullptr ? nullptr : absolute_host_name(*file);
  if (name == nullptr) return false;
  out.assign(*name);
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
  // The handle keeps the descriptor; the mutex is let go on return, so the number is good only
  // while the handle stays open.
  return file == nullptr || file->kind != OpenFile::Kind::file ? -1 : file->fd;
}

std::optional<unsigned long long> handle_file_size(HFILE handle) {
  std::lock_guard guard(layer_mutex());
  OpenFile *file = find_handle(handle);
  if (file == nullptr || file->kind != OpenFile::Kind::file) return std::nullopt;
  const off_t size = host::size_of(file->fd);
  if (size < 0) return std::nullopt;
  return static_cast<unsigned long long>(size);
}

void mark_writes(HFILE handle) {
  std::lock_guard guard(layer_mutex());
  // From 0 the mark only grows: writes in place ending at 100 and then at 60 leave it at 100.
  if (OpenFile *file = find_handle(handle)) file->written_end = 0;
}

std::optional<unsigned long long> written_end(HFILE handle) {
  std::lock_guard guard(layer_mutex());
  const OpenFile *file = find_handle(handle);
  if (file == nullptr || file->written_end < 0) return std::nullopt;
  return static_cast<unsigned long long>(file->written_end);
}

void note_cut(HFILE handle) {
  std::lock_guard guard(layer_mutex());
  // A negative mark stops write_in_place from moving it, and written_end gives nullopt until
  // mark_writes starts again.
  if (OpenFile *file = find_handle(handle)) file->written_end = -1;
}

}  // namespace kv::dos
