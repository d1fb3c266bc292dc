// Unlocks held back to the end of an operation. While a handle holds them
// back, a DosSetFileLocks call that only unlocks a range leaves the range
// locked (for the caller it is unlocked: unlocking it again is refused), a
// later lock of the same range by the same handle takes it back without a
// system call, and release_held_unlocks lets go of every range held back,
// with one call when the handle holds no other lock. For a writer that
// locks and unlocks many ranges of one file within an operation that
// already excludes every other writer: each range stays locked a little
// longer for readers, never shorter.
#pragma once

#include <os2def.h>

namespace kv::dos {

void hold_unlocks(HFILE handle);
// Ends holding back and unlocks what was held back: NO_ERROR, or the
// failure of an unlock (the ranges are let go of as far as the host allows).
APIRET release_held_unlocks(HFILE handle);

}  // namespace kv::dos
