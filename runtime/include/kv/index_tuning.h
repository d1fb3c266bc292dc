// How long a look-up without a lock waits for another program's insertion or
// deletion to end before it takes the operation lock instead. Programs keep
// the default, a few times the longest change; a test that must see the
// wait whatever the load of its machine sets it long.
#pragma once

#include <chrono>

namespace kv::idx {

inline constexpr std::chrono::microseconds kDefaultWriterWait{100};

void set_writer_wait(std::chrono::microseconds wait);

}  // namespace kv::idx
