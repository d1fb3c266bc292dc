// Descents from the root that remember the way down, so that insertion and
// deletion find a node's parent and its siblings under the same parent
// without trusting the Parent words of the file.
#pragma once

#include <array>

#include "index/engine.h"

namespace kv::idx {

struct Step {
  long node;
  unsigned pos;   // child position taken (0: Offset, k: entry k)
  unsigned used;  // the node's Used when it was read
};

// steps[0] is the root, steps[depth - 1] the leaf (its pos unused). Only
// the steps below depth hold anything: each is written whole as the
// descent takes it, so that a path costs nothing to set up (every look-up
// makes one).
struct Path {
  std::array<Step, kMaxDepth> steps;
  int depth = 0;
  long leaf() const { return steps[depth - 1].node; }
};

// Reads the root into dst, checking the cached Root against the node it
// names (a root has no parent, no siblings and at least one entry) and
// reading the header again when it does not hold. 0 with dst holding the
// root, 0 with Root == 0 for an empty tree (header then read), -1 failed.
int load_root(const Tree &t, AVL_TREE *dst, const char *routine);

// What reading the node the header names as Root found.
enum class RootRead { root, not_root, failed };

// load_root's loop for any way of reading a node: read_root(n) reads node n
// and tells whether it is a root (when not, the header is read again). 0
// with t.hdr->Root == 0 is an empty tree; -1 failed.
template <class ReadRoot>
int settle_root(const Tree &t, const char *routine, ReadRoot read_root) {
  for (;;) {
    const bool fresh = header_is_fresh(t);
    if (!fresh && !header_sane(*t.hdr, t.file)) {
      if (ensure_fresh_header(t, routine) != 0) return KV_FAILED;
      continue;
    }
    if (t.hdr->Root == 0) {
      if (fresh) return 0;
    } else {
      const RootRead read = read_root(t.hdr->Root);
      if (read == RootRead::failed) return KV_FAILED;
      if (read == RootRead::root || fresh) return 0;
    }
    if (ensure_fresh_header(t, routine) != 0) return KV_FAILED;
  }
}

// Reads node start into dst (unless it is there already) and descends to
// the leaf where the first entry not less than key lies or would lie,
// leaving the leaf in dst. *saw_key (when given) tells whether an internal
// node on the way holds an entry equal to key. 0 or -1.
// When bound is given, it is left holding the nearest separator above the
// leaf on the way down (*bounded then true): the keys up to it, and above
// key, lead to the same leaf.
int descend(const Tree &t, long start, bool start_loaded, const unsigned char *key, AVL_TREE *dst, Path &path,
            bool *saw_key, const char *routine, unsigned char *bound = nullptr, bool *bounded = nullptr);

// What the search of a leaf for a key found.
struct LeafFind {
  unsigned pos = 0;    // the first entry not less than the key (0-based; Used when none)
  bool equal = false;  // that entry's key equals the key
  long number = 0;     // and its number (0 when there is none)
};

// The same descent from the root for a look-up without a lock (an
// optimistic operation): every node, the leaf too, is searched where it
// lies in the file's mapping, and the leaf is then copied into dst. 1 with
// the leaf in dst and its search in *found, 0 for an empty tree (header
// then read), -1 failed.
int descend_in_place(const Tree &t, const unsigned char *key, AVL_TREE *dst, Path &path, LeafFind *found,
                     const char *routine);
// The descent of an insertion or deletion, under its exclusive lock, from
// the root as load_root finds it to the leaf for key: the nodes on the way
// are searched where they lie in the file's mapping, and only the leaf is
// copied, whole, into dst (as read_node reads it); path and *saw_key as
// descend leaves them. 1 with the leaf in dst, 0 for an empty tree (header
// then read), -1 failed, kNotMapped when the mapping cannot serve (nothing
// reported): descend_from_root then reads node by node.
inline constexpr int kNotMapped = 2;
int descend_mapped(const Tree &t, const unsigned char *key, AVL_TREE *dst, Path &path, bool *saw_key,
                   const char *routine);
// That descent, or load_root and descend where the mapping cannot serve:
// 1 with the leaf in dst, 0 for an empty tree, -1 failed.
int descend_from_root(const Tree &t, const unsigned char *key, AVL_TREE *dst, Path &path, bool *saw_key,
                      const char *routine);

// For read_node in a look-up without a lock: node n's words and the entries
// in use copied into dst in one look at the mapping (the node must lie
// whole within the file's size). 0, or -1 with errcde set.
int copy_in_place(const Tree &t, long n, AVL_TREE *dst, const char *routine);

// Reads the parent of the node at path level `level` (> 0) into dst and
// checks that it is still an internal node whose child at the position the
// descent took is that node; one that is not fails like a read. 0 or -1.
int read_parent(const Tree &t, const Path &path, int level, AVL_TREE *dst, const char *routine);

// Moves path and dst to the next leaf in key order, reading the changed
// nodes (ancestors through scratch). 1 moved, 0 there is none, -1 failed.
int advance_leaf(const Tree &t, Path &path, AVL_TREE *dst, AVL_TREE *scratch, const char *routine);

// Key order along a level: forward follows RChild, backward LChild.
enum class Dir { forward, backward };

// Reads leaf n into dst and, while it is empty, its siblings in direction
// dir, so that dst ends on a leaf with entries. 1 found (*found its number),
// 0 the chain ended, -1 failed.
int filled_leaf(const Tree &t, long n, Dir dir, AVL_TREE *dst, long *found, const char *routine);

// Peeks at the first entry of the first filled leaf from right on (0: none),
// for a descent that ended past the last entry of its leaf. 1 when it equals
// key (dst holds that leaf, *where its number), 0 when not, -1 on failure.
int equal_at_right(const Tree &t, long right, const unsigned char *key, AVL_TREE *dst, long *where,
                   const char *routine);

// Reads node n into dst and goes down its first (forward) or last (backward)
// children to a leaf, left in dst with its number in *leaf. 0 or -1.
int edge_leaf(const Tree &t, long n, Dir dir, AVL_TREE *dst, long *leaf, const char *routine);

}  // namespace kv::idx
