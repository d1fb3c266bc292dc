// The operation lock: consistency of whole operations between programs.
//
// Node and header locks cover one transfer each, so a descent or a split is
// not protected by them. Each insertion and deletion therefore also holds an
// exclusive lock, and each search a shared one, on the reserved byte at
// kOperationLockOffset, from before it reads the header until after it wrote
// its last node and the header. Routines of one operation that call each
// other join the operation already under way on the same file.
#include <array>

#include "index/engine.h"

namespace kv::idx {
namespace {

// Lock handles of the operations under way (an operation may, rarely, touch
// a second index while one is active).
std::array<HFILE, 4> g_active{};

bool active(HFILE locker) {
  for (HFILE h : g_active)
    if (h == locker && h != 0) return true;
  return false;
}

bool enter(HFILE locker) {
  for (HFILE &h : g_active)
    if (h == 0) {
      h = locker;
      return true;
    }
  return false;
}

void leave(HFILE locker) {
  for (HFILE &h : g_active)
    if (h == locker) {
      h = 0;
      return;
    }
}

}  // namespace

Operation::Operation(const Tree &t, files::LockMode mode, const char *routine)
    : tree_(t), routine_(routine) {
  if (t.locker != 0 && active(t.locker)) {
    ok_ = true;  // joins the outer operation
    return;
  }
  outer_ = true;
  if (files::lock_range(t.locker, kOperationLockOffset, kOperationLockBytes, mode) != NO_ERROR ||
      !enter(t.locker)) {
    fail(kLockFailed, routine);
    return;
  }
  held_ = true;
  if (refresh_header(t, routine) != 0) {
    abandon();
    return;
  }
  before_ = *t.hdr;
  ok_ = true;
}

Operation::~Operation() { abandon(); }

int Operation::commit() {
  if (!outer_ || !held_) return 0;
  int result = 0;
  if (!same_header(before_, *tree_.hdr)) result = store_header(tree_, routine_);
  held_ = false;
  leave(tree_.locker);
  if (files::unlock_range(tree_.locker, kOperationLockOffset, kOperationLockBytes) != NO_ERROR && result == 0)
    result = fail(kUnlockFailed, routine_);
  return result;
}

void Operation::abandon() {
  if (!outer_ || !held_) return;
  held_ = false;
  leave(tree_.locker);
  files::unlock_range(tree_.locker, kOperationLockOffset, kOperationLockBytes);
}

}  // namespace kv::idx
