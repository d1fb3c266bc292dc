// The observer of kv/window_system.h. The program's thread reads it at
// every message box and every present, the host's thread replaces it.
#include <atomic>

#include "win/system.h"

namespace kv::win {

namespace {
std::atomic<std::shared_ptr<Observer>> g_observer;
}  // namespace

void set_observer(std::shared_ptr<Observer> observer) { g_observer.store(std::move(observer)); }

std::shared_ptr<Observer> observer() { return g_observer.load(); }

}  // namespace kv::win
