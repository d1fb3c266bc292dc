// The operation lock: consistency of whole operations between programs.
//
// Node and header locks are taken for one transfer each, so a descent or a
// split is not protected by them. Each search therefore holds a shared lock
// on the reserved range at kOperationLockOffset, from before it reads the
// header or a node until it is done; each insertion and deletion an
// exclusive lock of the whole file, the reserved range with every node and
// the header, from before its first read until after its last write. That
// keeps out every other writer and search, and every reader that locks node
// by node, without a lock per node; and it makes this program the file's
// sole writer, whose writes within the file are copies into its mapping
// (kv/file_views.h). Routines of one operation that call each other join
// the operation already under way on the file.
//
// An insertion or deletion is also one step of the rollback journal
// (kv/journal.h): its first write saves the bytes it overwrites, its
// commit discards them, a failure puts them back. Whoever takes the lock
// and finds a journal left by a program that was cut short rolls it back
// first, searches too.
#include <array>
#include <optional>
#include <utility>

#include "index/engine.h"
#include "shared_state/shared_state.h"

namespace kv::idx {
namespace {

// The operations under way (an operation may, rarely, touch a second index
// while one is active).
struct Active {
  HFILE locker = 0;
  bool fresh = false;         // the header was read under this operation
  INDEX before{};             // the header as read, to tell whether it changed
  bool optimistic = false;    // an optimistic look-up's, by the snapshot
  shared::Snapshot snapshot;  // taken in place: a look-up takes one each time
  OptimisticReads reads;
};
std::array<Active, 24> g_active{};  // a record operation holds every index of its form
std::size_t g_occupied = 0;         // slots with a locker: every node read asks, mostly of none or one

// Slots are taken from the back, so the one operation under way, the usual
// case, is found at the first look.
Active *find(HFILE locker) {
  if (locker == 0 || g_occupied == 0) return nullptr;
  for (auto a = g_active.rbegin(); a != g_active.rend(); ++a)
    if (a->locker == locker) return &*a;
  return nullptr;
}

// The free slot taken last from the back (the one found at the first look);
// null when all are taken.
Active *free_slot() {
  for (auto a = g_active.rbegin(); a != g_active.rend(); ++a)
    if (a->locker == 0) return &*a;
  return nullptr;
}

// Field by field; an optimistic look-up's snapshot is already in its place.
void occupy(Active &slot, HFILE locker, bool optimistic) {
  if (slot.locker == 0 && locker != 0) ++g_occupied;
  slot.locker = locker;
  slot.fresh = false;
  slot.before = INDEX{};
  slot.optimistic = optimistic;
  slot.reads = OptimisticReads{};
  if (optimistic) slot.reads.snapshot = &slot.snapshot;
}

void vacate(Active &slot) {
  if (slot.locker != 0) --g_occupied;
  slot.locker = 0;
  slot.fresh = false;
  slot.optimistic = false;
  slot.reads = OptimisticReads{};
}

}  // namespace

bool in_operation(HFILE locker) { return find(locker) != nullptr; }

OptimisticReads *optimistic_reads(HFILE locker) {
  Active *a = find(locker);
  return a != nullptr && a->optimistic ? &a->reads : nullptr;
}

bool header_is_fresh(const Tree &t) {
  const Active *a = find(t.locker);
  return a != nullptr && a->fresh;
}

int ensure_fresh_header(const Tree &t, const char *routine) {
  Active *a = find(t.locker);
  if (a != nullptr && a->fresh) return 0;
  if (refresh_header(t, routine) != 0) return KV_FAILED;
  if (a != nullptr) {
    a->fresh = true;
    a->before = *t.hdr;
  }
  return 0;
}

Operation::Operation(const Tree &t, files::LockMode mode, const char *routine) : tree_(t), routine_(routine) {
  if (in_operation(t.locker)) {
    ok_ = true;  // joins the outer operation
    return;
  }
  outer_ = true;
  Active *slot = free_slot();
  // An insertion or deletion locks the whole file in one call: the
  // operation range with every node and the header. Its node and header
  // writes then lock nothing more, and go through the file's mapping.
  exclusive_ = mode == files::LockMode::exclusive;
  const auto lock = [&] {
    return files::lock_range(t.locker, lock_offset(), lock_bytes(), mode) == NO_ERROR ? 0 : kLockFailed;
  };
  const auto unlock = [&] { files::unlock_range(t.locker, lock_offset(), lock_bytes()); };
  bool rolled_back = false;
  const int settled =
      t.locker == 0 || slot == nullptr ? kLockFailed : journal::settle(t.file, lock, unlock, &rolled_back);
  if (settled != 0) {
    // A journal that cannot be trusted is no lock another program holds.
    fail(settled == journal::kRefused ? kReadFailed : kLockFailed, routine);
    return;
  }
  // The header kept in memory may have been read outside the lock while the
  // operation now rolled back was under way.
  if (rolled_back && refresh_header(t, routine) != 0) {
    unlock();
    return;
  }
  if (mode == files::LockMode::exclusive) {
    // The change is claimed when this operation begins it: its writes mark
    // each node they change, and look-ups of other nodes read beside it.
    shared::ask_claim(t.file);
    const bool begun = scope_.begin(t.file, journal::LockSpan{kOperationLockOffset, kOperationLockBytes});
    shared::end_claim_ask();
    if (!begun) {
      unlock();
      fail(kWriteFailed, routine);
      return;
    }
  }
  // Under the shared lock nothing is under way and nothing is left to roll
  // back: a version a writer left odd may be made even, and readers without
  // a lock may read again.
  if (mode == files::LockMode::shared && !journal::active()) shared::settle(t.file);
  occupy(*slot, t.locker, false);
  held_ = true;
  ok_ = true;
}

Operation::Operation(const Tree &t, Optimistic, const char *routine) : tree_(t), routine_(routine) {
  if (in_operation(t.locker)) {
    ok_ = true;  // joins the outer operation: its lock is held
    return;
  }
  optimistic_ = true;
  Active *slot = free_slot();
  // This process's own change under way makes the version odd anyway.
  if (t.locker == 0 || slot == nullptr || journal::active()) return;
  // The slot is free: its snapshot is nobody's.
  if (!shared::begin_read_by_node(t.file, slot->snapshot)) {
    met_writer_ = shared::change_under_way(t.file);
    return;
  }
  outer_ = true;
  cached_ = *t.hdr;
  occupy(*slot, t.locker, true);
  held_ = true;
  ok_ = true;
}

bool Operation::fell_through() const {
  if (!optimistic_) return false;
  if (!ok_ || stale_) return true;
  if (held_) {
    // The look-up failed before its commit.
    const Active *a = find(tree_.locker);
    return a == nullptr || !a->reads.failed || a->reads.unavailable;
  }
  return read_fault_;
}

Operation::~Operation() { abandon(); }

bool Operation::met_a_writer() const {
  // A look-up that failed before its commit still holds its snapshot.
  if (optimistic_ && held_) {
    const Active *a = find(tree_.locker);
    return a != nullptr && (a->snapshot.blocked || !shared::still_valid(a->snapshot));
  }
  return met_writer_;
}

bool Operation::wait_for_writer(std::chrono::steady_clock::time_point deadline) const {
  std::optional<std::uint16_t> blocked = blocked_slot_;
  if (optimistic_ && held_)
    if (const Active *a = find(tree_.locker); a != nullptr && a->snapshot.blocked) blocked = a->snapshot.blocked_slot;
  if (!blocked) return shared::wait_for_change_to_end(tree_.file, deadline);
  // Met on a node: waits for that node alone; the words are mapped, as
  // the look-up found them.
  shared::Snapshot s{};
  if (!shared::begin_read_by_node(tree_.file, s) || !s.by_node)
    return shared::wait_for_change_to_end(tree_.file, deadline);
  s.blocked_slot = *blocked;
  return shared::wait_for_node(s, deadline);
}

int Operation::commit() {
  if (!outer_ || !held_) return 0;
  Active *a = find(tree_.locker);
  if (optimistic_) {
    const bool same = shared::still_valid(a->snapshot);
    const bool stands = !a->reads.unavailable && same;
    if (!stands) *tree_.hdr = cached_;  // what was read of the header may be torn
    met_writer_ = !same;
    if (a->snapshot.blocked) blocked_slot_ = a->snapshot.blocked_slot;
    vacate(*a);
    held_ = false;
    stale_ = !stands;
    return stands ? 0 : KV_FAILED;
  }
  int result = 0;
  if (a->fresh && !same_header(a->before, *tree_.hdr)) result = store_header(tree_, routine_);
  if (result == 0 && scope_.commit() != 0) result = fail(kWriteFailed, routine_);
  if (result != 0) {
    scope_.rollback();
    if (a->fresh) *tree_.hdr = a->before;
  }
  vacate(*a);
  held_ = false;
  if (files::unlock_range(tree_.locker, lock_offset(), lock_bytes()) != NO_ERROR && result == 0)
    result = fail(kUnlockFailed, routine_);
  return result;
}

void Operation::abandon() {
  if (!outer_ || !held_) return;
  if (optimistic_) {
    Active *a = find(tree_.locker);
    read_fault_ = a->reads.failed && !a->reads.unavailable;
    stale_ = !read_fault_;
    met_writer_ = !shared::still_valid(a->snapshot);
    if (a->snapshot.blocked) blocked_slot_ = a->snapshot.blocked_slot;
    *tree_.hdr = cached_;
    vacate(*a);
    held_ = false;
    return;
  }
  scope_.rollback();  // under the lock: nobody sees the half-done change
  if (Active *a = find(tree_.locker)) {
    // The cache must not keep what the failed operation changed in memory.
    if (a->fresh) *tree_.hdr = a->before;
    vacate(*a);
  }
  held_ = false;
  files::unlock_range(tree_.locker, lock_offset(), lock_bytes());
}

}  // namespace kv::idx
