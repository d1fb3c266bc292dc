// Balancing and merging of siblings, and the free list.
//
// Leaves: the separator in the parent is a copy of the right leaf's first
// key, so entries move whole and the separator is refreshed. A leaf's Offset
// is the record of the entry just before its first one, kept up to date.
//
// Internal nodes: the separator belongs between the two nodes' children, so
// it comes down into the node that receives entries (paired with the
// child that moves across) and the entry that leaves takes its place.
#include "index/restructure.h"

namespace kv::idx {
namespace {

void set_separator(AVL_TREE *parent, const Shape &s, unsigned sep, const unsigned char *key) {
  std::memcpy(entry(parent, s, sep), key, s.width);
}

// A stored cursor on a leaf that gave entries away follows its entry.
void follow_cursor(const Tree &t, long from, long to, unsigned first_moved, unsigned count, long shift_to) {
  if (t.cursor == nullptr || t.cursor->Curr_Node != from) return;
  const unsigned slot = t.cursor->Curr_No;
  if (slot >= first_moved + 1 && slot <= first_moved + count) {
    t.cursor->Curr_Node = to;
    t.cursor->Curr_No = static_cast<unsigned>(static_cast<long>(slot) + shift_to);
  }
}

void shift_cursor(const Tree &t, long on, long by) {
  if (t.cursor != nullptr && t.cursor->Curr_Node == on && t.cursor->Curr_No > 0)
    t.cursor->Curr_No = static_cast<unsigned>(static_cast<long>(t.cursor->Curr_No) + by);
}

}  // namespace

std::optional<unsigned> separator_between(const AVL_TREE *parent, const Shape &s, long ln, long rn) {
  unsigned c = 0;
  while (c < parent->Used && child_at(parent, s, c) != ln) ++c;
  if (parent->Leaf != 1 || c >= parent->Used || child_at(parent, s, c + 1) != rn) return std::nullopt;
  return c;
}

int adopt(const Tree &t, const AVL_TREE *node, unsigned first, unsigned count, long parent, AVL_TREE *scratch,
          const char *routine) {
  for (unsigned c = first; c < first + count; ++c) {
    const long child = child_at(node, t.shape, c);
    if (read_node(t, child, scratch, routine) != 0) return KV_FAILED;
    if (scratch->Parent == parent) continue;
    scratch->Parent = parent;
    if (write_node(t, child, scratch, routine) != 0) return KV_FAILED;
  }
  return 0;
}

int balance_pair(const Tree &t, Held lh, Held rh, AVL_TREE *parent, unsigned sep, AVL_TREE *scratch,
                 const char *routine) {
  const Shape &s = t.shape;
  AVL_TREE *l = lh.node;
  AVL_TREE *r = rh.node;
  const unsigned total = l->Used + r->Used;
  const unsigned lnew = total / 2;
  if (lnew == l->Used) return 0;
  const bool leaf = l->Leaf == 0;
  if (l->Used < lnew) {
    const unsigned k = lnew - l->Used;  // entries that leave the right node
    const unsigned lold = l->Used;
    if (leaf) {
      std::memcpy(entry(l, s, lold), entry(r, s, 0), k * s.esize);
      follow_cursor(t, rh.number, lh.number, 0, k, lold);
    } else {
      std::memcpy(entry(l, s, lold), entry(parent, s, sep), s.width + 1);
      set_entry_long(l, s, lold, r->Offset);
      std::memcpy(entry(l, s, lold + 1), entry(r, s, 0), (k - 1) * s.esize);
      set_separator(parent, s, sep, entry(r, s, k - 1));
      r->Offset = entry_long(r, s, k - 1);
    }
    l->Used = lnew;
    std::memmove(entry(r, s, 0), entry(r, s, k), (r->Used - k) * s.esize);
    r->Used -= k;
    clear_tail(r, s);
    if (leaf) {
      shift_cursor(t, rh.number, -static_cast<long>(k));
      set_separator(parent, s, sep, entry(r, s, 0));
      r->Offset = entry_long(l, s, l->Used - 1);
    } else if (adopt(t, l, lold + 1, k, lh.number, scratch, routine) != 0) {
      return KV_FAILED;
    }
    return 0;
  }
  const unsigned k = l->Used - lnew;  // entries that leave the left node
  std::memmove(entry(r, s, k), entry(r, s, 0), r->Used * s.esize);
  if (leaf) {
    shift_cursor(t, rh.number, static_cast<long>(k));
    std::memcpy(entry(r, s, 0), entry(l, s, lnew), k * s.esize);
    follow_cursor(t, lh.number, rh.number, lnew, k, -static_cast<long>(lnew));
  } else {
    std::memcpy(entry(r, s, k - 1), entry(parent, s, sep), s.width + 1);
    set_entry_long(r, s, k - 1, r->Offset);
    std::memcpy(entry(r, s, 0), entry(l, s, lnew + 1), (k - 1) * s.esize);
    r->Offset = entry_long(l, s, lnew);
    set_separator(parent, s, sep, entry(l, s, lnew));
  }
  r->Used += k;
  l->Used = lnew;
  clear_tail(l, s);
  if (leaf) {
    set_separator(parent, s, sep, entry(r, s, 0));
    r->Offset = entry_long(l, s, l->Used - 1);
  } else if (adopt(t, r, 0, k, rh.number, scratch, routine) != 0) {
    return KV_FAILED;
  }
  return 0;
}

int merge_pair(const Tree &t, Held lh, Held rh, AVL_TREE *parent, unsigned sep, AVL_TREE *scratch,
               const char *routine) {
  const Shape &s = t.shape;
  if (ensure_fresh_header(t, routine) != 0) return KV_FAILED;  // R_Justified and the free list change
  AVL_TREE *l = lh.node;
  AVL_TREE *r = rh.node;
  const unsigned lold = l->Used;
  const bool leaf = l->Leaf == 0;
  if (leaf) {
    std::memcpy(entry(l, s, lold), entry(r, s, 0), r->Used * s.esize);
    l->Used += r->Used;
    if (t.cursor != nullptr && t.cursor->Curr_Node == rh.number) {
      t.cursor->Curr_Node = lh.number;
      t.cursor->Curr_No += lold;
    }
    if (t.hdr->R_Justified == rh.number) t.hdr->R_Justified = lh.number;
  } else {
    std::memcpy(entry(l, s, lold), entry(parent, s, sep), s.width + 1);
    set_entry_long(l, s, lold, r->Offset);
    std::memcpy(entry(l, s, lold + 1), entry(r, s, 0), r->Used * s.esize);
    l->Used += r->Used + 1;
    if (adopt(t, l, lold + 1, r->Used + 1, lh.number, scratch, routine) != 0) return KV_FAILED;
  }
  l->RChild = r->RChild;
  if (l->RChild != 0) {
    if (read_node(t, l->RChild, scratch, routine) != 0) return KV_FAILED;
    scratch->LChild = lh.number;
    if (write_node(t, l->RChild, scratch, routine) != 0) return KV_FAILED;
  }
  if (write_node(t, lh.number, l, routine) != 0) return KV_FAILED;
  if (release_node(t, r, rh.number, routine) != 0) return KV_FAILED;
  remove_entry(parent, s, sep);
  return 0;
}

long take_node(const Tree &t, AVL_TREE *scratch, const char *routine) {
  if (ensure_fresh_header(t, routine) != 0) return KV_FAILED;
  INDEX &h = *t.hdr;
  if (h.Nxt_Node != 0) {
    const long n = h.Nxt_Node;
    if (read_node(t, n, scratch, routine) != 0) return KV_FAILED;
    // A released node holds no entries; anything else means the free list
    // runs into the tree.
    if (scratch->Used != 0 || scratch->Parent == n || scratch->Parent < 0 || scratch->Parent > h.End_Node)
      return fail(kReadFailed, routine);
    h.Nxt_Node = scratch->Parent;
    return n;
  }
  if (h.End_Node >= kMaxNodes) return fail(kWriteFailed, routine);  // the file is full
  return ++h.End_Node;
}

int release_node(const Tree &t, AVL_TREE *node, long n, const char *routine) {
  if (ensure_fresh_header(t, routine) != 0) return KV_FAILED;
  clear_node(node);
  node->Parent = t.hdr->Nxt_Node;
  t.hdr->Nxt_Node = n;
  return write_node(t, n, node, routine);
}

}  // namespace kv::idx
