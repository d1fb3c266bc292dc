// Key deletion: avl_delete and concate_nodes.
//
// An underfull leaf merges with a sibling under the same parent when the
// two fit in one node, else it evens out with one. A parent left without a
// separator merges with (or borrows from) its own sibling, and a root left
// without a separator gives way to its only child, so the tree gets shorter
// and every internal node keeps at least one separator. Afterwards no
// internal node holds a copy of a key that is no longer in the index.
#include "index/path.h"
#include "index/restructure.h"

using namespace kv::idx;
using kv::files::LockMode;

namespace {

bool equal_at(const AVL_TREE *n, const Shape &s, unsigned i, const unsigned char *key) {
  return compare_key(entry(n, s, i), key, s) == 0;
}

// Positions the path on the entry (key, recno): 1 found (leaf in B_tree,
// *pos its index), 0 absent, -1 failed.
int find_entry(const Tree &t, WorkBuffers &w, const unsigned char *key, long recno, Path &path, unsigned *pos,
               bool *saw_key) {
  const Shape &s = t.shape;
  const int descended = descend_from_root(t, key, B_tree, path, saw_key, who::avl_delete);
  if (descended <= 0) return descended;
  unsigned i = lower_bound(B_tree, s, key);
  // Equal keys may run over several leaves; each leaf is visited once.
  for (long leaves = 0; leaves <= t.hdr->End_Node; ++leaves) {
    for (; i < B_tree->Used && equal_at(B_tree, s, i, key); ++i)
      if (entry_long(B_tree, s, i) == recno) {
        *pos = i;
        return 1;
      }
    if (i < B_tree->Used) return 0;
    const int moved = advance_leaf(t, path, B_tree, w.spare, who::avl_delete);
    if (moved <= 0) return moved;
    i = 0;
  }
  return fail(kReadFailed, who::avl_delete);
}

// Internal node p (in w.parent, level `level` of path, already changed in
// memory) may have lost its last separator. Mends and writes it.
int mend_internal(const Tree &t, WorkBuffers &w, const Path &path, int level) {
  const Shape &s = t.shape;
  INDEX &h = *t.hdr;
  if (ensure_fresh_header(t, who::avl_delete) != 0) return KV_FAILED;
  for (;; --level) {
    AVL_TREE *p = w.parent;
    const long pn = path.steps[level].node;
    if (p->Used > 0) return write_node(t, pn, p, who::avl_delete);
    if (level == 0) {
      // The root has one child left: that child becomes the root.
      const long child = p->Offset;
      if (read_node(t, child, w.spare, who::avl_delete) != 0) return KV_FAILED;
      w.spare->Parent = w.spare->LChild = w.spare->RChild = 0;
      if (write_node(t, child, w.spare, who::avl_delete) != 0) return KV_FAILED;
      h.Root = child;
      return release_node(t, p, pn, who::avl_delete);
    }
    const long gn = path.steps[level - 1].node;
    const unsigned c = path.steps[level - 1].pos;
    AVL_TREE *g = w.fresh;
    if (read_parent(t, path, level, g, who::avl_delete) != 0) return KV_FAILED;
    if (g->Used == 0) return fail(kReadFailed, who::avl_delete);
    const bool right_side = c < g->Used;
    const long qn = child_at(g, s, right_side ? c + 1 : c - 1);
    if (read_node(t, qn, w.sibling, who::avl_delete) != 0) return KV_FAILED;
    if (w.sibling->Leaf != 1) return fail(kReadFailed, who::avl_delete);
    const Held mine{p, pn}, theirs{w.sibling, qn};
    const Held left = right_side ? mine : theirs, right = right_side ? theirs : mine;
    const unsigned sep = right_side ? c : c - 1;
    if (left.node->Used + right.node->Used + 1 <= s.cap) {
      if (merge_pair(t, left, right, g, sep, w.spare, who::avl_delete) != 0) return KV_FAILED;
      *w.parent = *g;  // the grandparent lost a separator: mend it next
      continue;
    }
    if (balance_pair(t, left, right, g, sep, w.spare, who::avl_delete) != 0) return KV_FAILED;
    if (write_node(t, left.number, left.node, who::avl_delete) != 0 ||
        write_node(t, right.number, right.node, who::avl_delete) != 0)
      return KV_FAILED;
    return write_node(t, gn, g, who::avl_delete);
  }
}

// After key left the index, internal copies of it on the way down are
// replaced by the key that now follows it.
int replace_copies(const Tree &t, WorkBuffers &w, const unsigned char *key) {
  const Shape &s = t.shape;
  Path path;
  const int descended = descend_from_root(t, key, B_tree, path, nullptr, who::avl_delete);
  if (descended <= 0) return descended;
  unsigned char next[kKeyBuffer] = {};
  const unsigned pos = lower_bound(B_tree, s, key);
  if (pos < B_tree->Used) {
    if (equal_at(B_tree, s, pos, key)) return 0;  // equal keys remain
    std::memcpy(next, entry(B_tree, s, pos), s.width);
  } else {
    long where = 0;
    const int got = filled_leaf(t, B_tree->RChild, Dir::forward, w.sibling, &where, who::avl_delete);
    if (got <= 0) return got;
    if (equal_at(w.sibling, s, 0, key)) return 0;
    std::memcpy(next, entry(w.sibling, s, 0), s.width);
  }
  for (int level = 0; level + 1 < path.depth; ++level) {
    const long n = path.steps[level].node;
    if (read_node(t, n, w.parent, who::avl_delete) != 0) return KV_FAILED;
    bool changed = false;
    for (unsigned i = lower_bound(w.parent, s, key); i < w.parent->Used && equal_at(w.parent, s, i, key); ++i) {
      std::memcpy(entry(w.parent, s, i), next, s.width);
      changed = true;
    }
    if (changed && write_node(t, n, w.parent, who::avl_delete) != 0) return KV_FAILED;
  }
  return 0;
}

int underfull_leaf(const Tree &t, WorkBuffers &w, const Path &path) {
  const Shape &s = t.shape;
  AVL_TREE *x = B_tree;
  const int level = path.depth - 1;
  const long xn = path.leaf();
  const long pn = path.steps[level - 1].node;
  const unsigned c = path.steps[level - 1].pos;
  AVL_TREE *p = w.parent;
  if (read_parent(t, path, level, p, who::avl_delete) != 0) return KV_FAILED;
  const Held mine{x, xn};
  const bool has_right = c<p->Used, has_left = c> 0;
  Held right{w.sibling, 0}, left{w.other, 0};
  if (has_right) {
    right.number = child_at(p, s, c + 1);
    if (read_node(t, right.number, right.node, who::avl_delete) != 0) return KV_FAILED;
    if (right.node->Leaf != 0) return fail(kReadFailed, who::avl_delete);
    if (x->Used + right.node->Used < s.cap) {
      if (merge_pair(t, mine, right, p, c, w.spare, who::concate_nodes) != 0) return KV_FAILED;
      return mend_internal(t, w, path, level - 1);
    }
  }
  if (has_left) {
    left.number = child_at(p, s, c - 1);
    if (read_node(t, left.number, left.node, who::avl_delete) != 0) return KV_FAILED;
    if (left.node->Leaf != 0) return fail(kReadFailed, who::avl_delete);
    if (left.node->Used + x->Used < s.cap) {
      if (merge_pair(t, left, mine, p, c - 1, w.spare, who::concate_nodes) != 0) return KV_FAILED;
      return mend_internal(t, w, path, level - 1);
    }
    if (balance_pair(t, left, mine, p, c - 1, w.spare, who::avl_balance) != 0) return KV_FAILED;
    if (write_node(t, xn, x, who::avl_delete) != 0 || write_node(t, left.number, left.node, who::avl_delete) != 0)
      return KV_FAILED;
    return write_node(t, pn, p, who::avl_balance);
  }
  if (has_right) {
    if (balance_pair(t, mine, right, p, c, w.spare, who::avl_balance) != 0) return KV_FAILED;
    if (write_node(t, right.number, right.node, who::avl_delete) != 0 || write_node(t, xn, x, who::avl_delete) != 0)
      return KV_FAILED;
    return write_node(t, pn, p, who::avl_balance);
  }
  return write_node(t, xn, x, who::avl_delete);
}

int remove(const Tree &t, WorkBuffers &w, const unsigned char *key, long recno) {
  const Shape &s = t.shape;
  INDEX &h = *t.hdr;
  unsigned char k[kKeyBuffer] = {};
  std::memcpy(k, key, s.width);
  Path path;
  unsigned pos = 0;
  bool saw_key = false;
  const int found = find_entry(t, w, k, recno, path, &pos, &saw_key);
  if (found <= 0) return found;
  AVL_TREE *x = B_tree;
  const long xn = path.leaf();
  t.cursor->Curr_Node = xn;
  t.cursor->Curr_No = pos;
  const bool was_last = pos + 1 == x->Used;
  remove_entry(x, s, pos);
  // The next leaf's Offset names the entry that now precedes it.
  if (was_last && x->RChild != 0) {
    if (read_node(t, x->RChild, w.sibling, who::avl_delete) != 0) return KV_FAILED;
    if (w.sibling->Leaf != 0) return fail(kReadFailed, who::avl_delete);
    w.sibling->Offset = x->Used > 0 ? entry_long(x, s, x->Used - 1) : x->Offset;
    if (write_node(t, x->RChild, w.sibling, who::avl_delete) != 0) return KV_FAILED;
  }
  int result = 0;
  if (path.depth == 1) {
    if (x->Used == 0) {
      if (ensure_fresh_header(t, who::avl_delete) != 0) return KV_FAILED;
      h.Root = 0;
      h.L_Justified = h.R_Justified = 0;
      result = release_node(t, x, xn, who::avl_delete);
    } else {
      result = write_node(t, xn, x, who::avl_delete);
    }
  } else if (x->Used > (s.cap + 1) / 2) {
    result = write_node(t, xn, x, who::avl_delete);
  } else {
    result = underfull_leaf(t, w, path);
  }
  if (result != 0) return KV_FAILED;
  return saw_key ? replace_copies(t, w, k) : 0;
}

}  // namespace

extern "C" int avl_delete(int index, unsigned char *key, long recno) {
  WorkBuffers *w = work_buffers(who::avl_delete);
  if (w == nullptr) return KV_FAILED;
  const auto t = slot_tree(index, key_width(key), who::avl_delete);
  if (!t) return KV_FAILED;
  Operation op(*t, LockMode::exclusive, who::avl_delete);
  if (!op.ok()) return KV_FAILED;
  if (remove(*t, *w, key, recno) < 0) return KV_FAILED;
  if (op.commit() != 0) return KV_FAILED;
  return errcde = 0;
}

extern "C" int concate_nodes(int index, AVL_TREE *left, AVL_TREE *right, unsigned char * /*key*/) {
  WorkBuffers *w = work_buffers(who::concate_nodes);
  if (w == nullptr) return KV_FAILED;
  const auto t = slot_tree_of_index_key(index, who::concate_nodes);
  if (!t) return KV_FAILED;
  const Shape &s = t->shape;
  if (left == nullptr || right == nullptr || left->Leaf != 0 || right->Leaf != 0 ||
      left->Used + right->Used > s.cap + 1)
    return fail(kReadFailed, who::concate_nodes);
  Operation op(*t, LockMode::exclusive, who::concate_nodes);
  if (!op.ok()) return KV_FAILED;
  const long pn = left->Parent, ln = right->LChild, rn = left->RChild;
  AVL_TREE *p = w->parent;
  if (read_node(*t, pn, p, who::concate_nodes) != 0) return KV_FAILED;
  const auto c = separator_between(p, s, ln, rn);
  if (!c) return fail(kReadFailed, who::concate_nodes);
  if (merge_pair(*t, {left, ln}, {right, rn}, p, *c, w->spare, who::concate_nodes) != 0) return KV_FAILED;
  if (p->Used == 0 && t->hdr->Root == pn) {
    // The merge took the root's last separator: the merged leaf is the root.
    left->Parent = 0;
    if (write_node(*t, ln, left, who::concate_nodes) != 0) return KV_FAILED;
    t->hdr->Root = ln;
    if (release_node(*t, p, pn, who::concate_nodes) != 0) return KV_FAILED;
  } else if (write_node(*t, pn, p, who::concate_nodes) != 0) {
    return KV_FAILED;
  }
  if (op.commit() != 0) return KV_FAILED;
  return errcde = 0;
}
