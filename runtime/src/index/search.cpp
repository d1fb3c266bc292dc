// Key search: locate_index and the search building blocks.
#include <kv/index_tuning.h>

#include <chrono>
#include <optional>

#include "index/path.h"
#include "shared_state/shared_state.h"

using namespace kv::idx;
using kv::files::LockMode;

namespace {

// How long a look-up waits for another program's change to end before it
// takes the lock: an insertion or deletion takes a few microseconds, one
// that splits or joins nodes a few tens.
std::chrono::microseconds g_writer_wait = kv::idx::kDefaultWriterWait;

// The look-up of locate_index within op (locked or optimistic).
long locate(const Tree &t, Operation &op, WorkBuffers *w, const unsigned char *key) {
  Path path;
  const Shape &s = t.shape;
  LeafFind found;
  if (optimistic_reads(t.locker) != nullptr) {
    // The leaf is searched where it lies; B_tree gets its copy.
    const int got = descend_in_place(t, key, B_tree, path, &found, who::locate_index);
    if (got < 0) return KV_FAILED;
    if (got == 0) {
      if (op.commit() != 0) return KV_FAILED;
      return errcde = kReadFailed;
    }
  } else {
    if (load_root(t, B_tree, who::locate_index) != 0) return KV_FAILED;
    if (t.hdr->Root == 0) {
      if (op.commit() != 0) return KV_FAILED;
      return errcde = kReadFailed;
    }
    if (descend(t, t.hdr->Root, true, key, B_tree, path, nullptr, who::locate_index) != 0) return KV_FAILED;
    found.pos = lower_bound(B_tree, s, key);
    if (found.pos < B_tree->Used) {
      found.equal = compare_key(entry(B_tree, s, found.pos), key, s) == 0;
      found.number = entry_long(B_tree, s, found.pos);
    }
  }
  const unsigned pos = found.pos;
  long result = kReadFailed;
  if (pos < B_tree->Used) {
    t.cursor->Curr_Node = path.leaf();
    t.cursor->Curr_No = pos + 1;
    if (found.equal) result = found.number;
  } else {
    // Past the last entry: the key, if present, starts the next leaf.
    long next = B_tree->RChild;
    const int eq = equal_at_right(t, next, key, w->sibling, &next, who::locate_index);
    if (eq < 0) return KV_FAILED;
    if (eq == 1) {
      *B_tree = *w->sibling;
      t.cursor->Curr_Node = next;
      t.cursor->Curr_No = 1;
      result = entry_long(B_tree, s, 0);
    } else {
      t.cursor->Curr_Node = B_tree->RChild;
      t.cursor->Curr_No = 0;
    }
  }
  if (op.commit() != 0) return KV_FAILED;
  errcde = result >= 0 ? 0 : kReadFailed;
  return result;
}

}  // namespace

void kv::idx::set_writer_wait(std::chrono::microseconds wait) { g_writer_wait = wait; }

extern "C" long locate_index(int fdcnt, unsigned char *buf1_ptr) {
  WorkBuffers *w = work_buffers(who::locate_index);
  if (w == nullptr) return KV_FAILED;
  const auto t = slot_tree(fdcnt, key_width(buf1_ptr), who::locate_index);
  if (!t) return KV_FAILED;
  // Without a lock first: no system call when no change is under way. A
  // look-up that meets another program's insertion or deletion waits for
  // its end, in user space, and tries again: taking the shared lock would
  // make the reader wait in the kernel and the writer's next lock wait for
  // the reader. Only a change that outlasts g_writer_wait (a writer that is
  // stuck, dead, or at long work) sends the look-up to the lock.
  const long node = t->cursor->Curr_Node;
  const unsigned no = t->cursor->Curr_No;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  for (;;) {
    Operation op(*t, Operation::optimistic, who::locate_index);
    if (op.ok()) {
      const long result = locate(*t, op, w, buf1_ptr);
      if (!op.fell_through()) return result;
      t->cursor->Curr_Node = node;
      t->cursor->Curr_No = no;
    }
    if (!op.met_a_writer()) break;
    if (!deadline) deadline = std::chrono::steady_clock::now() + g_writer_wait;
    if (!op.wait_for_writer(*deadline)) break;
  }
  Operation op(*t, LockMode::shared, who::locate_index);
  if (!op.ok()) return KV_FAILED;
  return locate(*t, op, w, buf1_ptr);
}

extern "C" int search_tree(int index, long *node, unsigned char *key, unsigned char **cursor) {
  WorkBuffers *w = work_buffers(who::search_tree);
  if (w == nullptr) return KV_FAILED;
  const auto t = slot_tree(index, key_width(key), who::search_tree);
  if (!t || node == nullptr || cursor == nullptr) return t ? fail(kReadFailed, who::search_tree) : KV_FAILED;
  Operation op(*t, LockMode::shared, who::search_tree);
  if (!op.ok()) return KV_FAILED;
  Path path;
  if (descend(*t, *node, true, key, B_tree, path, nullptr, who::search_tree) != 0) return KV_FAILED;
  const Shape &s = t->shape;
  const unsigned pos = lower_bound(B_tree, s, key);
  int found = 0;
  *node = path.leaf();
  *cursor = entry(B_tree, s, pos);
  if (pos < B_tree->Used) {
    found = compare_key(*cursor, key, s) == 0;
  } else {
    long next = 0;
    found = equal_at_right(*t, B_tree->RChild, key, w->sibling, &next, who::search_tree);
    if (found < 0) return KV_FAILED;
    if (found) {
      *B_tree = *w->sibling;
      *node = next;
      *cursor = B_tree->buffer;
    }
  }
  if (op.commit() != 0) return KV_FAILED;
  errcde = 0;
  return found;
}

extern "C" long leaf_slot(int index, long *node, unsigned char **cursor, unsigned int *slot) {
  const auto t = slot_tree_of_index_key(index, who::leaf_slot);
  if (!t) return KV_FAILED;
  if (B_tree == nullptr || node == nullptr || cursor == nullptr || slot == nullptr)
    return fail(kReadFailed, who::leaf_slot);
  const Shape &s = t->shape;
  const long at = cursor_index(s, *cursor);
  if (at < 0) return fail(kReadFailed, who::leaf_slot);
  const auto i = static_cast<unsigned>(at);
  if (B_tree->Leaf == 0) {
    *slot = i + 1;
    errcde = 0;
    return i < B_tree->Used ? entry_long(B_tree, s, i) : 0;
  }
  // An internal entry maps to position 0 of the leftmost leaf of its right
  // subtree.
  if (i >= B_tree->Used) return fail(kReadFailed, who::leaf_slot);
  Operation op(*t, LockMode::shared, who::leaf_slot);
  if (!op.ok()) return KV_FAILED;
  long n = 0;
  if (edge_leaf(*t, entry_long(B_tree, s, i), Dir::forward, B_tree, &n, who::leaf_slot) != 0) return KV_FAILED;
  if (op.commit() != 0) return KV_FAILED;
  *node = n;
  *cursor = B_tree->buffer;
  *slot = 0;
  errcde = 0;
  return B_tree->Offset;
}

extern "C" unsigned char *locate_file(int index, long node, unsigned char *cursor) {
  if (work_buffers(who::locate_file) == nullptr) return nullptr;
  const auto t = slot_tree_of_index_key(index, who::locate_file);
  if (!t) return nullptr;
  Operation op(*t, LockMode::shared, who::locate_file);
  if (!op.ok() || read_node(*t, node, B_tree, who::locate_file) != 0 || op.commit() != 0) return nullptr;
  errcde = 0;
  return cursor;
}

extern "C" unsigned char *child_pointer(int index, long child, long parent, AVL_TREE *buffer) {
  const auto t = slot_tree_of_index_key(index, who::child_pointer);
  if (!t) return nullptr;
  if (buffer == nullptr) {
    fail(kReadFailed, who::child_pointer);
    return nullptr;
  }
  Operation op(*t, LockMode::shared, who::child_pointer);
  if (!op.ok() || read_node(*t, parent, buffer, who::child_pointer) != 0) return nullptr;
  if (buffer->Leaf != 1) {
    fail(kReadFailed, who::child_pointer);
    return nullptr;
  }
  unsigned char *found = nullptr;
  for (unsigned c = 0; c <= buffer->Used && found == nullptr; ++c)
    if (child_at(buffer, t->shape, c) == child) found = entry(buffer, t->shape, c);
  if (found == nullptr) {
    fail(kReadFailed, who::child_pointer);  // the parent does not name the child
    return nullptr;
  }
  if (op.commit() != 0) return nullptr;
  errcde = 0;
  return found;
}
