// Creating an empty form file: 17 slots, each of 24 rows of 80 bytes.
#include <algorithm>
#include <cstring>

#include "files/form_file.h"
#include "korvane/forms.h"
#include "korvane/status.h"

namespace korvane {
namespace {

constexpr std::size_t kSlots = FORM_SLOTS;
constexpr std::size_t kFormFileBytes = kSlots * FORM_BYTES;  // 32640
constexpr std::size_t kFirstTab = 3;
constexpr std::size_t kLastNoFilesCell = 15;  // cells 3..15 all TAB: no files yet
constexpr std::size_t kLastCellOfRow = max_col - 1;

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
  return rc != ERROR_FILE_NOT_FOUND && rc != ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::string empty_form_file_image(std::string_view form_file_name) {
  std::string image(kFormFileBytes, ' ');
  const std::size_t last_tab = std::min(kLastCellOfRow, std::max(kLastNoFilesCell, 2 + form_file_name.size() + 1));
  for (std::size_t slot = 0; slot + 1 < kSlots; ++slot) {
    char *form = image.data() + slot * FORM_BYTES;
    const int number = static_cast<int>(slot) + 1;
    form[0] = static_cast<char>(number < 10 ? '0' + number : '0' + number / 10);
    form[1] = number < 10 ? ' ' : static_cast<char>('0' + number % 10);
    for (std::size_t b = kFirstTab; b <= last_tab; ++b) form[b] = '\t';
  }
  std::memset(image.data() + (kSlots - 1) * FORM_BYTES, 0, 4);
  return image;
}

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
    return -1;
  }
  file.open = true;
  ULONG at = 0;
  if (DosSetFilePtr(file.h, 0, FILE_BEGIN, &at) != NO_ERROR) return -2;
  if (lock(file.h, 0, static_cast<long>(kFormFileBytes)) != NO_ERROR) return -3;
  const std::string image = empty_form_file_image(name);
  // One write per slot; a short write is a write error.
  int result = 0;
  for (std::size_t slot = 0; slot < kSlots && result == 0; ++slot) {
    ULONG written = 0;
    if (DosWrite(file.h, image.data() + slot * FORM_BYTES, FORM_BYTES, &written) != NO_ERROR || written != FORM_BYTES)
      result = -4;
  }
  if (DosSetFilePtr(file.h, 0, FILE_BEGIN, &at) != NO_ERROR) return -2;
  if (unlock(file.h, 0, static_cast<long>(kFormFileBytes)) != NO_ERROR) return -3;
  return result;
}

}  // namespace korvane
