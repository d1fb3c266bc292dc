// What is to be done before a call waits: a program with windows shows
// what it has drawn, so that the user sees it during the wait and not only
// once the window procedure returns. The window system installs the hook
// when it starts; without one a wait only waits.
#pragma once

namespace kv::dos {

using WaitHook = void (*)();

// Installs the hook (null: none).
void set_wait_hook(WaitHook hook);

// Called by DosSleep and by a lock wait that lasts beyond a moment, on the
// waiting thread, without the layer's mutex held.
void before_wait();

}  // namespace kv::dos
