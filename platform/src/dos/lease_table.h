// The leases of the process (kv/lock_leases.h), for DosSetFileLocks and
// DosClose. Every function here is called with layer_mutex() held.
#pragma once

#include <os2def.h>
#include <sys/types.h>

#include "handle_table.h"

namespace kv::dos {

// A lock of exactly the range, exclusive, through the handle of `file`
// that keeps it as an idle lease: taken back (true), with no call.
bool take_back_lease(OpenFile &file, off_t offset, off_t length, bool shared);

// Before any other lock through file's handle: its idle leases end.
void end_idle_leases(OpenFile &file);

// Before a lock through handle: the idle leases that other handles keep of
// the same file end.
void end_leases_elsewhere(HFILE handle, OpenFile &file);

// The handle is being closed: its leases go with its locks.
void forget_leases(HFILE handle);

// The wait notice (set_lock_wait_notice) around a lock wait: begun, and
// ended (end, once the wait is over, on every way out), with no lock of the
// layer held.
class WaitNotice {
 public:
  explicit WaitNotice(HFILE handle);
  void end();
  WaitNotice(const WaitNotice &) = delete;
  WaitNotice &operator=(const WaitNotice &) = delete;

 private:
  HFILE handle_ = 0;
  void *token_ = nullptr;
};

}  // namespace kv::dos
