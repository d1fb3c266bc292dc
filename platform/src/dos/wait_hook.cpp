/*
 * Keeps one process-wide hook in an atomic, so one thread can install it while another reads it.
 */
#include "wait_hook.h"

#include <atomic>

namespace kv::dos {
namespace {

std::atomic<WaitHook> g_wait_hook{nullptr};

}  // namespace

void set_wait_hook(WaitHook hook) { g_wait_hook.store(hook, std::memory_order_release); }

void before_wait() {
  if (WaitHook hook = g_wait_hook.load(std::memory_order_acquire)) hook();
}

}  // namespace kv::dos
