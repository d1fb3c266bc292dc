// Root-to-leaf descent by lower bound: in an internal node the way goes
// left of the first separator not less than the key, because equal keys may
// stand on both sides of a separator that equals them.
#include "index/path.h"

namespace kv::idx {

// A node counts as the root only if it has no parent, no siblings and at least one entry. Failed
// reads are reported apart from a readable node that is not a root, so settle_root can tell the
// two cases apart.
int load_root(const Tree &t, AVL_TREE *dst, const char *routine) {
  return settle_root(t, routine, [&](long n) {
    if (read_node(t, n, dst, routine) != 0) return RootRead::failed;
    const bool root = dst->Parent == 0 && dst->LChild == 0 && dst->RChild == 0 && dst->Used > 0;
    return root ? RootRead::root : RootRead::not_root;
  });
}

// Records one step per level in path and leaves the leaf in dst. The leaf's own pos stays 0,
// because only internal nodes are searched here. With start_loaded, dst must already hold node
// start.
int descend(const Tree &t, long start, bool start_loaded, const unsigned char *key, AVL_TREE *dst, Path &path,
            bool *saw_key, const char *routine, unsigned char *bound, bool *bounded) {
  if (saw_key) *saw_key = false;
  if (bounded) *bounded = false;
  path.depth = 0;
  long n = start;
  if (!start_loaded && read_node(t, n, dst, routine) != 0) return KV_FAILED;
  for (;;) {
    if (path.depth == kMaxDepth) return fail(kReadFailed, routine);  // a cycle
    Step &step = path.steps[path.depth++];
    step.node = n;
    step.used = dst->Used;
    step.pos = 0;
    if (dst->Leaf == 0) return 0;
    const unsigned pos = lower_bound(dst, t.shape, key);
    if (saw_key && pos < dst->Used && compare_key(entry(dst, t.shape, pos), key, t.shape) == 0) *saw_key = true;
    step.pos = pos;
    // At pos == Used the way goes to the last child, which has no separator to its right in this
    // node, so a bound taken higher up stays in force.
    if (bound != nullptr && pos < dst->Used) {
      // Deeper separators are nearer: the last one taken is the bound.
      std::memcpy(bound, entry(dst, t.shape, pos), t.shape.width + 1);
      *bounded = true;
    }
    // With separators 10, 20, 30 and key 20, pos is 1, and child 1 is the number stored in entry
    // 0: the subtree between 10 and 20.
    n = child_at(dst, t.shape, pos);
    if (read_node(t, n, dst, routine) != 0) return KV_FAILED;
  }
}

// Returns 1 with the leaf in dst, 0 for an empty tree, or KV_FAILED.
int descend_from_root(const Tree &t, const unsigned char *key, AVL_TREE *dst, Path &path, bool *saw_key,
                      const char *routine) {
  const int got = descend_mapped(t, key, dst, path, saw_key, routine);
  if (got != kNotMapped) return got;
  if (load_root(t, dst, routine) != 0) return KV_FAILED;
  if (t.hdr->Root == 0) return 0;
  return descend(t, t.hdr->Root, true, key, dst, path, saw_key, routine) == 0 ? 1 : KV_FAILED;
}

// Needs level >= 1. The node must still be internal and still point to the recorded child at the
// recorded position, or the path no longer describes the tree.
int read_parent(const Tree &t, const Path &path, int level, AVL_TREE *dst, const char *routine) {
  const Step &up = path.steps[level - 1];
  if (read_node(t, up.node, dst, routine) != 0) return KV_FAILED;
  if (dst->Leaf != 1 || up.pos > dst->Used || child_at(dst, t.shape, up.pos) != path.steps[level].node)
    return fail(kReadFailed, routine);
  return 0;
}

// Moves path to the next leaf through the parents. With a root at pos 1 of 3 above a node at 4 of
// 4, the climb stops at the root, takes its child 2, then follows Offset down. Returns 0 with path
// unchanged after the last leaf.
int advance_leaf(const Tree &t, Path &path, AVL_TREE *dst, AVL_TREE *scratch, const char *routine) {
  int k = path.depth - 2;
  while (k >= 0 && path.steps[k].pos >= path.steps[k].used) --k;
  if (k < 0) return 0;
  Step &up = path.steps[k];
  if (read_node(t, up.node, scratch, routine) != 0) return KV_FAILED;
  // The climb compared pos with the recorded count, so an equal Used keeps the incremented pos
  // within the node's children.
  if (scratch->Leaf != 1 || scratch->Used != up.used) return fail(kReadFailed, routine);
  ++up.pos;
  long n = child_at(scratch, t.shape, up.pos);
  for (int level = k + 1; level < path.depth; ++level) {
    AVL_TREE *into = level == path.depth - 1 ? dst : scratch;
    if (read_node(t, n, into, routine) != 0) return KV_FAILED;
    const bool leaf_level = level == path.depth - 1;
    if ((into->Leaf == 0) != leaf_level) return fail(kReadFailed, routine);
    path.steps[level] = Step{n, 0, into->Used};
    if (!leaf_level) n = into->Offset;
  }
  return 1;
}

// Returns 0 when the chain ends without a filled leaf; found is then not written.
int filled_leaf(const Tree &t, long n, Dir dir, AVL_TREE *dst, long *found, const char *routine) {
  // Each step moves to another node, so End_Node steps visit them all.
  for (long steps = 0; n != 0; ++steps) {
    if (steps > t.hdr->End_Node) return fail(kReadFailed, routine);
    if (read_node(t, n, dst, routine) != 0) return KV_FAILED;
    if (dst->Leaf != 0) return fail(kReadFailed, routine);
    if (dst->Used > 0) {
      *found = n;
      return 1;
    }
    n = dir == Dir::forward ? dst->RChild : dst->LChild;
  }
  return 0;
}

int equal_at_right(const Tree &t, long right, const unsigned char *key, AVL_TREE *dst, long *where,
                   const char *routine) {
  const int got = filled_leaf(t, right, Dir::forward, dst, where, routine);
  // Entries are in key order, so the first one of the next filled leaf settles it.
  if (got <= 0) return got;
  return compare_key(entry(dst, t.shape, 0), key, t.shape) == 0 ? 1 : 0;
}

int edge_leaf(const Tree &t, long n, Dir dir, AVL_TREE *dst, long *leaf, const char *routine) {
  for (int depth = 0;; ++depth) {
    if (depth == kMaxDepth) return fail(kReadFailed, routine);  // a cycle
    if (read_node(t, n, dst, routine) != 0) return KV_FAILED;
    if (dst->Leaf == 0) break;
    n = dir == Dir::forward ? dst->Offset : child_at(dst, t.shape, dst->Used);
  }
  *leaf = n;
  return 0;
}

}  // namespace kv::idx
