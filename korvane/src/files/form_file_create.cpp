// Creating an empty form file (17 slots, each of 24 rows of 80 bytes), and
// telling a form file from other files.
#include "files/form_file.h"

#include <string_view>

#include "kv/dialogs/directory_commands.h"
#include "korvane/forms.h"
#include "korvane/status.h"

namespace korvane {
namespace {

// Closes the handle whatever path the creation takes.
class Handle {
 public:
  HFILE h = 0;
  bool open = false;
  ~Handle() {
    if (open) DosClose(h);
  }
};

// Whether a file of that name is there, even one that cannot be opened
// read-write: only "not found" says it is not.
bool name_is_taken(const char *name) {
  HFILE h = 0;
  ULONG action = 0;
  const APIRET rc = DosOpen(name, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                            OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
  if (rc == NO_ERROR) DosClose(h);
  return !kv::dialogs::missing(rc);
}

}  // namespace

int create_form_file(const char *name) {
  Handle file;
  ULONG action = 0;
  // A failed open may leave behind the file it was creating; that one goes.
  // A file that was there before (read-only, or held by another program)
  // is the user's and stays.
  const bool was_there = name_is_taken(name);
  if (DosOpen(name, &file.h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR) {
    if (!was_there) DosDelete(name);
    return KV_NEW_OPEN_FAILED;
  }
  file.open = true;
  return kv::forms::write_empty_form_file(file.h, name);
}

bool is_form_file(const char *name) {
  Handle file;
  ULONG action = 0;
  if (DosOpen(name, &file.h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
              OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    return false;
  file.open = true;
  ULONG size = 0;
  if (DosSetFilePtr(file.h, 0, FILE_END, &size) != NO_ERROR) return false;
  ULONG at = 0;
  if (DosSetFilePtr(file.h, 0, FILE_BEGIN, &at) != NO_ERROR) return false;
  char start[2] = {};
  ULONG got = 0;
  if (DosRead(file.h, start, sizeof start, &got) != NO_ERROR) return false;
  return kv::forms::looks_like_form_file(std::string_view(start, got), static_cast<unsigned long long>(size));
}

}  // namespace korvane
