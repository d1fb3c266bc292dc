// The library's process state as a whole. Every process-wide variable of
// the library, the C globals that generated programs share and the areas'
// own state, is put back by one call as a fresh process has it. Tests call
// it before each case, so that any set of cases runs in one process in any
// order; a program, which starts once, never needs it.
#pragma once

namespace kv {

// Forgets what the library held (open data and index files, the loaded
// table, the form shown, operations under way) and frees the cell buffers
// it allocated. Files stay as they are on disk.
void reset_runtime();

}  // namespace kv
