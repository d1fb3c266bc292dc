// Instrumentation of the control-program calls for tests and benchmarks:
// make the n-th call of an operation fail on purpose, count the calls of each
// operation, and count the real system calls the layer makes.
#ifndef KV_FAULTS_H
#define KV_FAULTS_H

#include <os2def.h>

namespace kv::dos {

// The operations that can be made to fail. DosSetFileLocks is a lock call when
// it is given a range to lock and an unlock call when it is given one to unlock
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

enum class Repeat { once, from_then_on };

// Makes the nth call (1 is the next one) of op, counted from now, return code
// without doing anything; with Repeat::from_then_on every later call fails too.
// Arming an operation again replaces its earlier arming.
void fail_call(Op op, unsigned long nth, APIRET code, Repeat repeat = Repeat::once);

// Runs action once, right after the next DosSetFileLocks call that only
// unlocks a range starting at offset has released it and before that call
// returns: the point at which a test lets another program act. The action
// must make no control-program call. Arming again replaces the earlier one.
void after_unlock(long offset, void (*action)());

// Disarms every failure and action and sets the call counts back to zero.
void reset_faults();

// Calls made of op since the start or the last reset_faults(), failed ones included.
unsigned long call_count(Op op);

// Real system calls made by the layer since the start (or reset_syscall_count()).
unsigned long long syscall_count();
void reset_syscall_count();

}  // namespace kv::dos

#endif
