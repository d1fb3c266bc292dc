// Where the control-program calls ask whether they are to fail on purpose.
#ifndef KV_DOS_FAULT_POINTS_H
#define KV_DOS_FAULT_POINTS_H

#include <kv/faults.h>

#include <optional>

namespace kv::dos {

// Counts one call of op and returns the code it must fail with, if it is
// armed to fail now. The caller then returns that code without any effect.
std::optional<APIRET> injected_failure(Op op);

// Runs (and disarms) the action armed by after_unlock for this offset.
void unlocked(long offset);

}  // namespace kv::dos

#endif
