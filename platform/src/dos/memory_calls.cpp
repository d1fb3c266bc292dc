// DosAllocMem, DosFreeMem and DosSleep.
#include <os2dos.h>

#include <cstdlib>
#include <unordered_set>

#include "drive_table.h"
#include "fault_points.h"
#include "host_calls.h"
#include "wait_hook.h"

namespace {

// Blocks given out, so that freeing anything else is refused instead of
// corrupting the heap.
std::unordered_set<void *> &blocks() {
  static std::unordered_set<void *> given;
  return given;
}

constexpr ULONG access_flags = PAG_READ | PAG_WRITE | PAG_EXECUTE;
constexpr ULONG known_flags = access_flags | PAG_COMMIT | OBJ_TILE;
// A 32-bit OS/2 program cannot ask for more than this.
constexpr ULONG largest_block = 0x7FFFFFFFUL;

}  // namespace

using namespace kv::dos;

extern "C" APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag) {
  std::lock_guard guard(layer_mutex());
  if (auto rc = injected_failure(Op::alloc_mem)) return *rc;
  if (ppb == nullptr || cb == 0 || (flag & ~known_flags) != 0 || (flag & access_flags) == 0) {
    return ERROR_INVALID_PARAMETER;
  }
  if (cb > largest_block) return ERROR_NOT_ENOUGH_MEMORY;
  // Always committed and zero-filled, whether PAG_COMMIT was given or not.
  void *block = std::calloc(1, cb);
  if (block == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  blocks().insert(block);
  *ppb = block;
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosFreeMem(PVOID pb) {
  std::lock_guard guard(layer_mutex());
  if (blocks().erase(pb) == 0) return ERROR_INVALID_ADDRESS;
  std::free(pb);
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosSleep(ULONG msec) {
  if (msec > 0) before_wait();
  host::sleep_ms(msec);
  return NO_ERROR;
}
