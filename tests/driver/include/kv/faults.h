// Injected faults for tests and benchmarks: make the n-th call of an
// operation fail on purpose and count the calls of each operation, through
// the hook of the control-program calls (kv/dos_calls.h), which this library
// installs when the process starts. The real system calls are counted by the
// platform itself (syscall_count, declared there).
#pragma once

#include <kv/dos_calls.h>
#include <os2def.h>

namespace kv::dos {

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

// Runs action once, at the nth call (1 is the next one) of op counted from
// now, before that call does anything (a read through the file's mapping
// too, before its bytes are read). The action must make no control-program
// call; it may arm another. A few may be armed at once.
void at_call(Op op, unsigned long nth, void (*action)());

// Disarms every failure and action and sets the call counts back to zero.
void reset_faults();

// Calls made of op since the start or the last reset_faults(), failed ones included.
unsigned long call_count(Op op);

}  // namespace kv::dos
