// Who else wants the locks of a file: for a long reader that lets its locks
// go between steps and must let a waiting writer in before it takes them
// again (a reader that asks again at once would win every time).
#pragma once

#include <os2def.h>

#include <vector>

namespace kv::dos {

// Whether some program waits now for a lock of one of the files open as
// handles (the system lists its request blocked behind a lock held on the
// file). false when the system does not tell.
bool lock_awaited(const std::vector<HFILE> &handles);

// Whether another open file description holds a lock of the file open as
// handle that excludes a shared lock of `bytes` bytes at offset.
bool locked_elsewhere(HFILE handle, long offset, long bytes);

}  // namespace kv::dos
