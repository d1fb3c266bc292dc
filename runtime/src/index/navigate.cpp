// Cursor steps in key order: search_next, search_prev and to_next.
//
// A step inside a leaf needs no transfer. A step across a leaf boundary
// follows the sibling chain (RChild or LChild) to the next leaf with entries
// and ends on its first (or last) entry, whose record it returns.
#include "index/path.h"

using namespace kv::idx;
using kv::files::LockMode;

namespace {

// A step within the leaf in B_tree, the usual one: the checks of step()
// below, made the same, and the entry it moves to, whose record goes to
// *rec. false, with nothing changed, when the step is not that simple:
// step() then makes it, failures and all.
[[gnu::always_inline]] inline bool step_within_leaf(int index, long *node, unsigned char **cursor, Dir dir, long *rec) {
  if (index < 0 || index >= _NFILE || node == nullptr || cursor == nullptr || B_tree == nullptr || B_tree->Leaf != 0)
    return false;
  std::size_t width = index_key_width();
  if (width == 0 && Korvane[index].Key_Len >= 2) width = Korvane[index].Key_Len - 1;
  if (width < 1 || width > KV_MAX_KEY_WIDTH) return false;
  const Shape &s = kShapes[width];
  const long i = cursor_index(s, *cursor);
  if (i < 0) return false;
  const long to = dir == Dir::forward ? i + 1 : i - 1;
  if (to < 0 || to >= static_cast<long>(B_tree->Used)) return false;
  *cursor = entry(B_tree, s, static_cast<unsigned>(to));
  errcde = 0;
  *rec = entry_long(B_tree, s, static_cast<unsigned>(to));
  return true;
}

long step(int index, long *node, unsigned char **cursor, Dir dir, const char *routine) {
  const auto t = slot_tree_of_index_key(index, routine);
  if (!t) return KV_FAILED;
  const Shape &s = t->shape;
  if (node == nullptr || cursor == nullptr) return fail(kReadFailed, routine);
  const long i = cursor_index(s, *cursor);
  if (i < 0) return fail(kReadFailed, routine);
  const long used = B_tree->Used;
  if (B_tree->Leaf == 0) {
    if (dir == Dir::forward && i + 1 < used) {
      *cursor += s.esize;
      errcde = 0;
      return entry_long(B_tree, s, static_cast<unsigned>(i + 1));
    }
    if (dir == Dir::backward && i > 0) {
      *cursor -= s.esize;
      errcde = 0;
      return entry_long(B_tree, s, static_cast<unsigned>(i - 1));
    }
  }
  // Across a leaf boundary. What the crossing starts from is taken from the
  // leaf now, since a crossing that must be made again (below) may have
  // overwritten it.
  const bool from_leaf = B_tree->Leaf == 0;
  long start = 0;
  if (from_leaf) {
    start = dir == Dir::forward ? B_tree->RChild : B_tree->LChild;
  } else {
    if (i >= used) return fail(kReadFailed, routine);
    start = dir == Dir::forward ? entry_long(B_tree, s, static_cast<unsigned>(i))
                                : child_at(B_tree, s, static_cast<unsigned>(i));
  }
  long leaf = 0;
  // 1 on the next leaf, 0 at the end of the index, -1 on failure.
  const auto cross = [&](Operation &op) -> int {
    if (from_leaf) {
      const int got = filled_leaf(*t, start, dir, B_tree, &leaf, routine);
      if (got < 0) return KV_FAILED;
      if (got == 0) return op.commit() != 0 ? KV_FAILED : 0;
    } else {
      if (edge_leaf(*t, start, dir, B_tree, &leaf, routine) != 0) return KV_FAILED;
      if (B_tree->Used == 0 && filled_leaf(*t, leaf, dir, B_tree, &leaf, routine) <= 0) {
        if (errcde >= 0) fail(kReadFailed, routine);
        return KV_FAILED;
      }
    }
    return op.commit() != 0 ? KV_FAILED : 1;
  };
  int crossed = -1;
  {
    // Without a lock first: no system call when no change is under way.
    Operation op(*t, Operation::optimistic, routine);
    bool stands = false;
    if (op.ok()) {
      crossed = cross(op);
      stands = !op.fell_through();
    }
    if (!stands) {
      // A crossing that failed half way still holds its snapshot: the
      // locked one must not join it.
      op.abandon();
      Operation locked(*t, LockMode::shared, routine);
      if (!locked.ok()) return KV_FAILED;
      crossed = cross(locked);
    }
  }
  if (crossed < 0) return KV_FAILED;
  if (crossed == 0) {
    // End (or beginning) of the index: the cursor stays where it was.
    errcde = 0;
    return 0;
  }
  const unsigned at = dir == Dir::forward ? 0 : B_tree->Used - 1;
  *node = leaf;
  *cursor = entry(B_tree, s, at);
  errcde = 0;
  return entry_long(B_tree, s, at);
}

}  // namespace

extern "C" long search_next(int index, long *node, unsigned char **cursor) {
  long rec = 0;
  return step_within_leaf(index, node, cursor, Dir::forward, &rec)
             ? rec
             : step(index, node, cursor, Dir::forward, who::search_next);
}

extern "C" long search_prev(int index, long *node, unsigned char **cursor) {
  long rec = 0;
  return step_within_leaf(index, node, cursor, Dir::backward, &rec)
             ? rec
             : step(index, node, cursor, Dir::backward, who::search_prev);
}

extern "C" long to_next(int target, int /*frmno: the records' form; the index alone decides the step*/) {
  if (work_buffers(who::search_next) == nullptr) return KV_FAILED;
  const auto t = slot_tree_of_index_key(target, who::search_next);
  if (!t) {
    // A slot outside the table has no cursor to mark; never touch another's.
    if (target < 0 || target >= _NFILE) return KV_FAILED;
    return RDBMS[target].SaveKey = KV_FAILED;
  }
  ISAM &c = *t->cursor;
  {
    Operation op(*t, LockMode::shared, who::search_next);
    if (!op.ok() || read_node(*t, c.Curr_Node, B_tree, who::search_next) != 0) return c.SaveKey = KV_FAILED;
    if (B_tree->Leaf != 0 || c.Curr_No > B_tree->Used) {
      fail(kReadFailed, who::search_next);
      return c.SaveKey = KV_FAILED;
    }
    if (op.commit() != 0) return c.SaveKey = KV_FAILED;
  }
  // Position 0 stands just before the first entry.
  if (c.Curr_No < B_tree->Used) {
    c.SaveKey = entry_long(B_tree, t->shape, c.Curr_No);
    ++c.Curr_No;
    errcde = 0;
    return c.SaveKey;
  }
  long node = c.Curr_Node;
  unsigned char *cursor = entry(B_tree, t->shape, B_tree->Used == 0 ? 0 : B_tree->Used - 1);
  const long rec = step(target, &node, &cursor, Dir::forward, who::search_next);
  if (rec < 0) return c.SaveKey = KV_FAILED;
  if (node == c.Curr_Node) {
    // No entry follows: the caller's loop must end.
    fail(kReadFailed, who::search_next);
    return c.SaveKey = KV_NO_NEXT_KEY;
  }
  c.Curr_Node = node;
  c.Curr_No = 1;
  return c.SaveKey = rec;
}
