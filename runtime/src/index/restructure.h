// Moving entries between nodes: balancing two siblings, merging them, and
// telling moved children who their parent is. All work on nodes held in
// memory; the callers write them.
#pragma once

#include <optional>

#include "index/engine.h"

namespace kv::idx {

// A node in memory and its number.
struct Held {
  AVL_TREE *node;
  long number;
};

// The separator between children ln and rn of parent: the entry index c
// with child c == ln and child c + 1 == rn, when parent is an internal node
// that has them side by side.
std::optional<unsigned> separator_between(const AVL_TREE *parent, const Shape &s, long ln, long rn);

// Evens out adjacent siblings left and right whose separator is entry sep of
// parent (in memory): floor(T/2) entries stay left, the rest go right. Leaves
// move entries whole and take the right node's new first key as separator;
// internal nodes rotate through the separator. Children that changed owner
// are adopted (read and written through scratch). Leaves the nodes and the
// parent changed in memory only. 0 or -1.
int balance_pair(const Tree &t, Held left, Held right, AVL_TREE *parent, unsigned sep, AVL_TREE *scratch,
                 const char *routine);

// Merges right into left (internal nodes take the separator down with
// right's Offset child), releases right onto the free list, mends the level
// chain and removes separator sep from parent. Writes left, right and the
// changed neighbour; the parent stays in memory. 0 or -1.
int merge_pair(const Tree &t, Held left, Held right, AVL_TREE *parent, unsigned sep, AVL_TREE *scratch,
               const char *routine);

// Sets Parent of children first .. first + count - 1 of node to parent.
int adopt(const Tree &t, const AVL_TREE *node, unsigned first, unsigned count, long parent, AVL_TREE *scratch,
          const char *routine);

// A number for a new node: the head of the free list, else End_Node + 1.
// Only reserves it; the header changes in memory. -1 on failure.
long take_node(const Tree &t, AVL_TREE *scratch, const char *routine);

// Puts node (number n, in memory) on the free list and writes it cleared.
int release_node(const Tree &t, AVL_TREE *node, long n, const char *routine);

}  // namespace kv::idx
