// The control-program calls seen from a host that instruments them (the
// tests' injected faults): a hook asked before each call that can be made to
// fail, and the count of real system calls the layer makes. Without a hook
// the calls keep no record of themselves.
#pragma once

#include <os2def.h>

#include <optional>

namespace kv::dos {

// The calls a hook is asked about. DosSetFileLocks is a lock call when it is
// given a range to lock and an unlock call when it is given one to unlock
// (both, when it is given both).
enum class Op {
  open,             // DosOpen
  read,             // DosRead
  write,            // DosWrite
  seek,             // DosSetFilePtr
  lock,             // DosSetFileLocks, lock range
  unlock,           // DosSetFileLocks, unlock range
  close,            // DosClose
  delete_file,      // DosDelete
  create_dir,       // DosCreateDir
  delete_dir,       // DosDeleteDir
  set_current_dir,  // DosSetCurrentDir
  alloc_mem,        // DosAllocMem
  map,              // mapping a file for read_mapped (kv/file_views.h)
};

class CallHook {
 public:
  virtual ~CallHook() = default;
  // Asked on the calling thread before a call of op does anything. A code
  // makes the call return it at once, without any effect.
  virtual std::optional<APIRET> before_call(Op op) = 0;
  // Told right after a DosSetFileLocks call that only unlocks has released
  // the range starting at offset, before the call returns: the moment a test
  // lets another program act. It must make no control-program call.
  virtual void after_unlock(long offset) { (void)offset; }
};

// Installs the hook (null: none). It must stay alive while calls can reach it.
void set_call_hook(CallHook *hook);

// Real system calls made by the layer since the start (or reset_syscall_count()).
unsigned long long syscall_count();
void reset_syscall_count();
// Counts n system calls made on host files outside the layer (the runtime's
// journal reads and writes its own files with the host's calls).
void count_syscalls(unsigned long long n = 1);

}  // namespace kv::dos
