// The one locked transfer of the library: every read or write of a form,
// set, index, data or table file that must not meet another program's write
// goes through it. Programs and the runtime never write the sequence again.
//
// The sequence: position the file at offset, lock the range, transfer,
// position at offset again (the next transfer of the same block finds the
// file where it expects), unlock.
//
// The policy, the same for every caller:
//   - the first step that fails is the one reported;
//   - a range that was locked is always unlocked, whatever failed after the
//     lock (a failed transfer never keeps other programs out);
//   - a read that delivers fewer bytes than asked (the end of the file) is
//     not a failure of the transfer: `got` tells, and the caller decides;
//   - each routine maps the failed step to the code it documents through
//     TransferCodes (the defaults are the common -1/-8/-2/-3/-9).
#pragma once

#include <os2.h>

#include "korvane/status_codes.h"

namespace kv {

// The steps of a locked transfer, in order; `none` when all succeeded.
enum class TransferStep { none, seek, lock, transfer, reposition, unlock };

struct TransferResult {
  TransferStep failed = TransferStep::none;  // the first step that failed
  ULONG got = 0;                             // bytes a read delivered
  bool ok() const { return failed == TransferStep::none; }
};

// The codes a routine documents for each failing step; reading and writing
// routines differ only in `transfer`.
struct TransferCodes {
  int seek = KV_SEEK_FAILED;
  int lock = KV_LOCK_FAILED;
  int transfer = KV_READ_FAILED;
  int reposition = KV_SEEK_FAILED;
  int unlock = KV_UNLOCK_FAILED;
};
inline constexpr TransferCodes kReadCodes{};
inline constexpr TransferCodes kWriteCodes{KV_SEEK_FAILED, KV_LOCK_FAILED, KV_WRITE_FAILED, KV_SEEK_FAILED,
                                           KV_UNLOCK_FAILED};

// 0 for a transfer that succeeded, else the code `codes` gives its failed step.
int transfer_code(const TransferResult &result, const TransferCodes &codes);

// A locked range: `file` is positioned and transferred, `locker` (the same
// handle, or the one the file's locks are kept on) holds the lock.
struct LockedRange {
  HFILE file = 0;
  HFILE locker = 0;
  unsigned long offset = 0;
  unsigned long bytes = 0;  // the locked length; 0 locks nothing
};

// Reads up to n bytes at range.offset under the range's lock.
TransferResult locked_read(const LockedRange &range, void *buffer, ULONG n);
// Writes exactly n bytes at range.offset under the range's lock; a short
// write is a failed transfer.
TransferResult locked_write(const LockedRange &range, const void *buffer, ULONG n);
namespace transfer_detail {
// Positions and locks; false (with result.failed set) when either failed.
bool begin(const LockedRange &range, TransferResult &result);
// Positions again and unlocks, keeping the first failure.
void end(const LockedRange &range, TransferResult &result);
}  // namespace transfer_detail

// Runs `body(ULONG *got)` with the file positioned at range.offset and the
// range locked; body returns false when its transfer failed. For a read,
// change and write-back that must hold one lock throughout.
template <typename Body>
TransferResult locked_transfer(const LockedRange &range, Body &&body) {
  TransferResult result;
  if (!transfer_detail::begin(range, result)) return result;
  if (!body(&result.got)) result.failed = TransferStep::transfer;
  transfer_detail::end(range, result);
  return result;
}

// One handle is both the file and the locker, the usual case.
inline LockedRange range_of(HFILE handle, unsigned long offset, unsigned long bytes) {
  return LockedRange{handle, handle, offset, bytes};
}

}  // namespace kv
