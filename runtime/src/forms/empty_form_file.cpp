// The empty form file, as File-Open creates it and the sample starts from.
#include <algorithm>
#include <cstring>

#include "kv/form_tools.h"
#include "korvane/forms.h"
#include "kv/transfer.h"

namespace kv::forms {
namespace {

constexpr std::size_t kFormFileBytes = FORM_SLOTS * FORM_BYTES;  // 32640
constexpr std::size_t kFirstTab = 3;
constexpr std::size_t kLastNoFilesCell = 15;  // cells 3..15 all TAB: no files yet
constexpr std::size_t kLastCellOfRow = max_col - 1;

}  // namespace

std::string empty_form_file_image(std::string_view form_file_name) {
  std::string image(kFormFileBytes, ' ');
  // The tabs reach at least cell 15, go further for a name longer than 12 bytes, and stop at the
  // row's last cell: a 20-byte name gives max(15, 23) = 23.
  const std::size_t last_tab = std::min(kLastCellOfRow, std::max(kLastNoFilesCell, 2 + form_file_name.size() + 1));
  for (std::size_t slot = 0; slot + 1 < FORM_SLOTS; ++slot) {
    char *form = image.data() + slot * FORM_BYTES;
    const int number = static_cast<int>(slot) + 1;
    // Slots 0 to 15 hold the numbers 1 to 16, left-aligned in two bytes: 9 gives "9 ", 12 gives
    // "12".
    form[0] = static_cast<char>(number < 10 ? '0' + number : '0' + number / 10);
    form[1] = number < 10 ? ' ' : static_cast<char>('0' + number % 10);
    for (std::size_t b = kFirstTab; b <= last_tab; ++b) form[b] = '\t';
  }
  // The seventeenth slot gets no number or tabs, just four zero bytes before its blanks.
  std::memset(image.data() + (FORM_SLOTS - 1) * FORM_BYTES, 0, 4);
  return image;
}

bool looks_like_form_file(std::string_view start, unsigned long long size) {
  // A file shorter than the full image passes, since only the upper bound and the first form's
  // number are checked.
  if (size < 2 || size > kFormFileBytes || start.size() < 2) return false;
  const std::string_view own = start.substr(0, 2);
  return own == "1 " || own == "01" || own == " 1";
}

int write_empty_form_file(HFILE file, std::string_view form_file_name) {
  const std::string image = empty_form_file_image(form_file_name);
  // One write per slot, under one lock of the whole file.
  const TransferResult r = locked_transfer(range_of(file, 0, kFormFileBytes), [&](ULONG *) {
    for (std::size_t slot = 0; slot < FORM_SLOTS; ++slot) {
      ULONG written = 0;
      // A short write can return NO_ERROR, so the count is compared too.
      if (DosWrite(file, image.data() + slot * FORM_BYTES, FORM_BYTES, &written) != NO_ERROR || written != FORM_BYTES)
        return false;
    }
    return true;
  });
  // The last two codes cover repositioning and unlocking after the transfer, which share the seek
  // and lock codes.
  constexpr TransferCodes kCreateCodes{KV_NEW_SEEK_FAILED, KV_NEW_LOCK_FAILED, KV_NEW_WRITE_FAILED, KV_NEW_SEEK_FAILED,
                                       KV_NEW_LOCK_FAILED};
  return transfer_code(r, kCreateCodes);
}

}  // namespace kv::forms
