// Where the control-program calls ask the installed hook whether they are
// to fail on purpose.
#ifndef KV_DOS_FAULT_POINTS_H
#define KV_DOS_FAULT_POINTS_H

#include <kv/dos_calls.h>

#include <optional>

namespace kv::dos {

// The code a call of op must fail with, if the hook says so. The caller then
// returns that code without any effect. Without a hook: nothing, at the cost
// of one atomic load.
std::optional<APIRET> injected_failure(Op op);

// Tells the hook, if any, that the range at offset was just unlocked.
void unlocked(long offset);

}  // namespace kv::dos

#endif
