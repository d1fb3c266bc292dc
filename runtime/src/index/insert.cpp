// Key insertion: avl_insert, search_news, avl_balance and adopt_child.
//
// An overflowing node first gives entries to a sibling under the same
// parent that has room; only when neither can take them is it split, and a
// split may climb to the root and add a level. Parents and siblings come
// from the path of the descent.
#include "index/path.h"
#include "index/restructure.h"
#include "index/sorted_insert.h"

using namespace kv::idx;
using kv::files::LockMode;

namespace {

// Splits the overflowing node x (number xn) into x and w.fresh (number n).
// The separator for the parent goes to sep_key.
int split(const Tree &t, WorkBuffers &w, AVL_TREE *x, long xn, long n, long parent, unsigned char *sep_key) {
  const Shape &s = t.shape;
  AVL_TREE *y = w.fresh;
  clear_node(y);
  const unsigned u = x->Used;
  const unsigned keep = (u + 1) / 2;
  const bool leaf = x->Leaf == 0;
  std::memcpy(sep_key, entry(x, s, keep), s.width + 1);
  if (leaf) {
    // The right leaf starts with the separator's key; its Offset is the
    // record of the last entry that stays.
    y->Used = u - keep;
    std::memcpy(entry(y, s, 0), entry(x, s, keep), y->Used * s.esize);
    y->Offset = entry_long(x, s, keep - 1);
  } else {
    // The separator moves up; its child becomes the new node's Offset child.
    y->Used = u - keep - 1;
    y->Offset = entry_long(x, s, keep);
    std::memcpy(entry(y, s, 0), entry(x, s, keep + 1), y->Used * s.esize);
  }
  x->Used = keep;
  clear_tail(x, s);
  y->Leaf = x->Leaf;
  y->Parent = parent;
  x->Parent = parent;
  y->LChild = xn;
  y->RChild = x->RChild;
  x->RChild = n;
  if (leaf && t.hdr->R_Justified == xn) t.hdr->R_Justified = n;
  if (leaf && t.cursor->Curr_Node == xn && t.cursor->Curr_No > keep) {
    t.cursor->Curr_Node = n;
    t.cursor->Curr_No -= keep;
  }
  if (write_node(t, n, y, who::avl_insert) != 0) return KV_FAILED;
  if (y->RChild != 0) {
    if (read_node(t, y->RChild, w.sibling, who::avl_insert) != 0) return KV_FAILED;
    w.sibling->LChild = n;
    if (write_node(t, y->RChild, w.sibling, who::avl_insert) != 0) return KV_FAILED;
  }
  if (!leaf && adopt(t, y, 0, y->Used + 1, n, w.spare, who::adopt_child) != 0) return KV_FAILED;
  return write_node(t, xn, x, who::avl_insert);
}

// Tries to pass entries of the overflowing x (child c of parent p) to a
// sibling under p with room. 1 done, 0 no sibling could take them, -1 failed.
int give_to_sibling(const Tree &t, WorkBuffers &w, AVL_TREE *x, long xn, long pn, unsigned c) {
  AVL_TREE *p = w.parent;
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    if (left ? c == 0 : c >= p->Used) continue;
    const long sn = child_at(p, t.shape, left ? c - 1 : c + 1);
    if (read_node(t, sn, w.sibling, who::avl_insert) != 0) return KV_FAILED;
    if (w.sibling->Leaf != x->Leaf) return fail(kReadFailed, who::avl_insert);
    if (w.sibling->Used >= t.shape.cap) continue;
    const Held mine{x, xn}, theirs{w.sibling, sn};
    const unsigned sep = left ? c - 1 : c;
    if (balance_pair(t, left ? theirs : mine, left ? mine : theirs, p, sep, w.spare, who::avl_balance) != 0)
      return KV_FAILED;
    if (write_node(t, sn, w.sibling, who::avl_insert) != 0 || write_node(t, xn, x, who::avl_insert) != 0 ||
        write_node(t, pn, p, who::avl_balance) != 0)
      return KV_FAILED;
    return 1;
  }
  return 0;
}

// Whether key, to go in at pos of the leaf x, is already in the index: at
// pos, or (pos at the leaf's end) first in the leaves to the right. 1, 0,
// or -1 failed.
int holds_key(const Tree &t, WorkBuffers &w, const AVL_TREE *x, unsigned pos, const unsigned char *key) {
  if (pos < x->Used && compare_key(entry(x, t.shape, pos), key, t.shape) == 0) return 1;
  if (pos != x->Used) return 0;
  long where = 0;
  const int got = equal_at_right(t, x->RChild, key, w.sibling, &where, who::avl_insert);
  return got < 0 ? KV_FAILED : got == 1 ? 1 : 0;
}

// An entry put in at the end of the leaf x becomes the predecessor of the
// next leaf's first entry: its record number goes into that leaf's Offset.
int note_predecessor(const Tree &t, WorkBuffers &w, const AVL_TREE *x, unsigned pos, long recno) {
  if (pos != x->Used || x->RChild == 0) return 0;
  if (read_node(t, x->RChild, w.sibling, who::avl_insert) != 0) return KV_FAILED;
  if (w.sibling->Leaf != 0) return fail(kReadFailed, who::avl_insert);
  w.sibling->Offset = recno;
  return write_node(t, x->RChild, w.sibling, who::avl_insert);
}

// What an insertion leaves for the next key of a sorted run: held when it
// ended writing the leaf in B_tree (nothing split or moved), with the way
// down to it and the separator that bounds it.
struct LeafInHand {
  bool held = false;
  Path path;
  bool bounded = false;
  unsigned char bound[kKeyBuffer] = {};
};

int insert(const Tree &t, WorkBuffers &w, const unsigned char *key, long recno, bool unique,
           LeafInHand *hand = nullptr) {
  const Shape &s = t.shape;
  INDEX &h = *t.hdr;
  if (h.Key_Len != s.width + 1 || h.Max_Obj != s.cap) {
    // The header follows the key width in use.
    if (ensure_fresh_header(t, who::avl_insert) != 0) return KV_FAILED;
    h.Key_Len = static_cast<unsigned>(s.width + 1);
    h.Max_Obj = s.cap;
  }
  unsigned char pending[kKeyBuffer] = {};
  std::memcpy(pending, key, s.width);

  // A sorted run (hand) needs the separator that bounds the leaf, which the
  // node-by-node descent keeps; a single insertion descends in the mapping.
  Path path;
  int descended = 0;
  if (hand == nullptr) {
    descended = descend_from_root(t, pending, B_tree, path, nullptr, who::avl_insert);
  } else if (load_root(t, B_tree, who::avl_insert) != 0) {
    descended = KV_FAILED;
  } else if (h.Root != 0) {
    descended =
        descend(t, h.Root, true, pending, B_tree, path, nullptr, who::avl_insert, hand->bound, &hand->bounded) != 0
            ? KV_FAILED
            : 1;
  }
  if (descended < 0) return KV_FAILED;
  if (descended == 0) {
    const long n = take_node(t, w.spare, who::search_news);
    if (n < 0) return KV_FAILED;
    clear_node(B_tree);
    insert_entry(B_tree, s, 0, pending, recno);
    if (write_node(t, n, B_tree, who::avl_insert) != 0) return KV_FAILED;
    h.Root = h.L_Justified = h.R_Justified = n;
    t.cursor->Curr_Node = n;
    t.cursor->Curr_No = 1;
    return 0;
  }

  AVL_TREE *x = B_tree;
  const unsigned pos = lower_bound(x, s, pending);
  if (unique) {
    const int held = holds_key(t, w, x, pos, pending);
    if (held < 0) return KV_FAILED;
    if (held == 1) return KV_DUPLICATE_KEY;
  }
  if (note_predecessor(t, w, x, pos, recno) != 0) return KV_FAILED;
  insert_entry(x, s, pos, pending, recno);
  t.cursor->Curr_Node = path.leaf();
  t.cursor->Curr_No = pos + 1;

  for (int level = path.depth - 1;; --level) {
    const long xn = path.steps[level].node;
    if (x->Used <= s.cap) {
      if (hand != nullptr && level == path.depth - 1) {
        hand->held = true;
        hand->path = path;
      }
      return write_node(t, xn, x, who::avl_insert);
    }
    long pn = 0;
    unsigned c = 0;
    if (level > 0) {
      pn = path.steps[level - 1].node;
      c = path.steps[level - 1].pos;
      if (read_parent(t, path, level, w.parent, who::avl_insert) != 0) return KV_FAILED;
      const int given = give_to_sibling(t, w, x, xn, pn, c);
      if (given != 0) return given > 0 ? 0 : KV_FAILED;
    }
    const long n = take_node(t, w.spare, who::search_news);
    if (n < 0) return KV_FAILED;
    long root = 0;
    if (level == 0) {
      root = take_node(t, w.spare, who::search_news);
      if (root < 0) return KV_FAILED;
    }
    if (split(t, w, x, xn, n, level == 0 ? root : pn, pending) != 0) return KV_FAILED;
    if (level == 0) {
      AVL_TREE *r = w.parent;
      clear_node(r);
      r->Leaf = 1;
      r->Offset = xn;
      insert_entry(r, s, 0, pending, n);
      if (write_node(t, root, r, who::avl_insert) != 0) return KV_FAILED;
      h.Root = root;
      return 0;
    }
    // One level up: the parent takes the separator after the link to x.
    *x = *w.parent;
    insert_entry(x, s, c, pending, n);
  }
}

// Inserts keys[i] as avl_insert does, then the keys after it that lead to
// the same leaf while it has room, each as insert would put it there, and
// writes the leaf once. The index after the last key inserted, or a
// negative code.
long insert_group(const Tree &t, WorkBuffers &w, std::span<const SortedKey> keys, std::size_t i, bool unique) {
  const Shape &s = t.shape;
  LeafInHand hand;
  if (const int rc = insert(t, w, keys[i].key, keys[i].recno, unique, &hand); rc != 0) return rc;
  std::size_t j = i + 1;
  if (!hand.held) return static_cast<long>(j);
  AVL_TREE *x = B_tree;
  const long leaf = hand.path.leaf();
  bool changed = false;
  for (; j < keys.size() && x->Used < s.cap; ++j) {
    const unsigned char *key = keys[j].key;
    if (hand.bounded && compare_key(key, hand.bound, s) > 0) break;  // another leaf's
    const unsigned pos = lower_bound(x, s, key);
    if (unique) {
      const int held = holds_key(t, w, x, pos, key);
      if (held < 0) return KV_FAILED;
      if (held == 1) {
        if (changed && write_node(t, leaf, x, who::avl_insert) != 0) return KV_FAILED;
        return KV_DUPLICATE_KEY;
      }
    }
    if (note_predecessor(t, w, x, pos, keys[j].recno) != 0) return KV_FAILED;
    insert_entry(x, s, pos, key, keys[j].recno);
    t.cursor->Curr_Node = leaf;
    t.cursor->Curr_No = pos + 1;
    changed = true;
  }
  if (changed && write_node(t, leaf, x, who::avl_insert) != 0) return KV_FAILED;
  return static_cast<long>(j);
}

}  // namespace

int kv::idx::insert_sorted(int index, std::span<const SortedKey> keys, bool unique) {
  if (keys.empty()) return 0;
  WorkBuffers *w = work_buffers(who::avl_insert);
  if (w == nullptr) return KV_FAILED;
  const auto t = slot_tree(index, key_width(keys[0].key), who::avl_insert);
  if (!t) return KV_FAILED;
  for (std::size_t i = 0; i < keys.size();) {
    Operation op(*t, LockMode::exclusive, who::avl_insert);
    if (!op.ok()) return KV_FAILED;
    const long next = insert_group(*t, *w, keys, i, unique);
    if (next == KV_DUPLICATE_KEY) {
      op.abandon();
      return errcde = KV_DUPLICATE_KEY;
    }
    if (next < 0 || op.commit() != 0) return KV_FAILED;
    i = static_cast<std::size_t>(next);
  }
  return errcde = 0;
}

extern "C" int avl_insert(int index, unsigned char *key, long recno, int unique) {
  WorkBuffers *w = work_buffers(who::avl_insert);
  if (w == nullptr) return KV_FAILED;
  const auto t = slot_tree(index, key_width(key), who::avl_insert);
  if (!t) return KV_FAILED;
  Operation op(*t, LockMode::exclusive, who::avl_insert);
  if (!op.ok()) return KV_FAILED;
  const int result = insert(*t, *w, key, recno, unique != 0);
  if (result == KV_DUPLICATE_KEY) {
    op.abandon();
    return errcde = KV_DUPLICATE_KEY;
  }
  if (result != 0) return KV_FAILED;
  if (op.commit() != 0) return KV_FAILED;
  return errcde = 0;
}

extern "C" long search_news(int index) {
  WorkBuffers *w = work_buffers(who::search_news);
  if (w == nullptr) return KV_FAILED;
  const auto t = slot_tree_of_index_key(index, who::search_news);
  if (!t) return KV_FAILED;
  // Joins an insertion under way; called alone it reserves the number in the
  // header under the operation lock.
  Operation op(*t, LockMode::exclusive, who::search_news);
  if (!op.ok()) return KV_FAILED;
  const long n = take_node(*t, w->spare, who::search_news);
  if (n < 0 || op.commit() != 0) return KV_FAILED;
  errcde = 0;
  return n;
}

extern "C" long avl_balance(int index, AVL_TREE *left, AVL_TREE *right) {
  WorkBuffers *w = work_buffers(who::avl_balance);
  if (w == nullptr) return KV_FAILED;
  const auto t = slot_tree_of_index_key(index, who::avl_balance);
  if (!t) return KV_FAILED;
  if (left == nullptr || right == nullptr || left->Leaf != right->Leaf) return fail(kReadFailed, who::avl_balance);
  Operation op(*t, LockMode::exclusive, who::avl_balance);
  if (!op.ok()) return KV_FAILED;
  const long pn = left->Parent, ln = right->LChild, rn = left->RChild;
  if (read_node(*t, pn, w->parent, who::avl_balance) != 0) return KV_FAILED;
  const auto c = separator_between(w->parent, t->shape, ln, rn);
  if (!c) return fail(kReadFailed, who::avl_balance);
  if (balance_pair(*t, {left, ln}, {right, rn}, w->parent, *c, w->spare, who::avl_balance) != 0) return KV_FAILED;
  if (write_node(*t, pn, w->parent, who::avl_balance) != 0 || op.commit() != 0) return KV_FAILED;
  errcde = 0;
  return right->Used > 0 ? entry_long(right, t->shape, 0) : 0;
}

extern "C" int adopt_child(int index, const AVL_TREE *node, int first, int count, long parent) {
  WorkBuffers *w = work_buffers(who::adopt_child);
  if (w == nullptr) return KV_FAILED;
  const auto t = slot_tree_of_index_key(index, who::adopt_child);
  if (!t) return KV_FAILED;
  if (node == nullptr || first < 0 || count < 0 ||
      static_cast<unsigned>(first) + static_cast<unsigned>(count) > node->Used + 1 || node->Used > t->shape.cap + 1)
    return fail(kReadFailed, who::adopt_child);
  Operation op(*t, LockMode::exclusive, who::adopt_child);
  if (!op.ok()) return KV_FAILED;
  if (adopt(*t, node, static_cast<unsigned>(first), static_cast<unsigned>(count), parent, w->spare, who::adopt_child) !=
          0 ||
      op.commit() != 0)
    return KV_FAILED;
  return errcde = 0;
}
