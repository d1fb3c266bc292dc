// Creating an empty form file (17 slots, each of 24 rows of 80 bytes), and
// telling a form file from other files.
#include "files/form_file.h"

#include <string_view>

#include "korvane/forms.h"
#include "korvane/status.h"
#include "kv/files.h"

namespace korvane {

int create_form_file(const char *name) {
  kv::files::File file;
  ULONG action = 0;
  // A failed open may leave behind the file it was creating; that one goes.
  // A file that was there before (read-only, or held by another program)
  // is the user's and stays.
  const bool was_there = kv::files::exists(name);
  if (DosOpen(name, file.out(), &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR) {
    if (!was_there) DosDelete(name);
    return KV_NEW_OPEN_FAILED;
  }
  return kv::forms::write_empty_form_file(file.get(), name);
}

bool is_form_file(const char *name) {
  kv::files::File file;
  if (kv::files::open_existing(name, file.out(), kv::files::Access::kReadOnly) != NO_ERROR) return false;
  ULONG size = 0;
  if (DosSetFilePtr(file.get(), 0, FILE_END, &size) != NO_ERROR) return false;
  ULONG at = 0;
  if (DosSetFilePtr(file.get(), 0, FILE_BEGIN, &at) != NO_ERROR) return false;
  char start[2] = {};
  ULONG got = 0;
  if (DosRead(file.get(), start, sizeof start, &got) != NO_ERROR) return false;
  return kv::forms::looks_like_form_file(std::string_view(start, got), static_cast<unsigned long long>(size));
}

}  // namespace korvane
