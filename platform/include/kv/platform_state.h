// The OS/2 layer's process state as a whole, for hosts that run several
// programs one after another in one process (the tests): one call puts back
// the window system, the drives, the leases of locks and the font inventory
// as a fresh process has them.
#pragma once

namespace kv {

// A fresh window system (no windows, no observer's record kept), the drives
// as the environment sets them up and the device's own fonts.
void reset_platform();

}  // namespace kv
