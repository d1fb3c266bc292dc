// The locked transfer and its one failure policy (see kv/transfer.h).
#include "kv/transfer.h"

#include "files/file_io.h"
#include "files/locks.h"
#include "kv/journal.h"
#include "korvane/status.h"

namespace kv {
namespace {

bool position(HFILE file, unsigned long offset) { return files::seek_to(file, offset) == NO_ERROR; }

// The bytes of the range its transfer locks (see files::transfer_lock_bytes).
long locked_bytes(const LockedRange &range) {
  if (range.bytes == 0) return 0;
  return files::transfer_lock_bytes(range.locker, static_cast<long>(range.offset), static_cast<long>(range.bytes));
}

}  // namespace

int transfer_code(const TransferResult &result, const TransferCodes &codes) {
  switch (result.failed) {
    case TransferStep::none: return 0;
    case TransferStep::seek: return codes.seek;
    case TransferStep::lock: return codes.lock;
    case TransferStep::transfer: return codes.transfer;
    case TransferStep::reposition: return codes.reposition;
    case TransferStep::unlock: return codes.unlock;
  }
  return codes.transfer;
}

namespace transfer_detail {

bool begin(const LockedRange &range, TransferResult &result) {
  if (!position(range.file, range.offset)) {
    result.failed = TransferStep::seek;
    return false;
  }
  if (const long n = locked_bytes(range); n > 0 && lock(range.locker, static_cast<long>(range.offset), n) != NO_ERROR) {
    result.failed = TransferStep::lock;
    return false;
  }
  return true;
}

void end(const LockedRange &range, TransferResult &result) {
  if (!position(range.file, range.offset) && result.ok()) result.failed = TransferStep::reposition;
  // Released whatever failed before: a lock left behind would keep every
  // other program out of the range until this one ends.
  if (const long n = locked_bytes(range);
      n > 0 && unlock(range.locker, static_cast<long>(range.offset), n) != NO_ERROR && result.ok())
    result.failed = TransferStep::unlock;
}

}  // namespace transfer_detail

TransferResult locked_read(const LockedRange &range, void *buffer, ULONG n) {
  return locked_transfer(range, [&](ULONG *got) { return DosRead(range.file, buffer, n, got) == NO_ERROR; });
}

TransferResult locked_write(const LockedRange &range, const void *buffer, ULONG n) {
  // The bytes about to be overwritten go into the journal of the operation
  // under way first; a journal that cannot take them refuses the write.
  return locked_transfer(range, [&](ULONG *got) {
    return journal::before_write(range.file, range.offset, n, buffer) &&
           DosWrite(range.file, buffer, n, got) == NO_ERROR && *got == n;
  });
}

}  // namespace kv
