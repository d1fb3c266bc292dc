// Debug checks of the tree's invariants, made on every node and header the
// engine is about to write: a node's entries in key order, each key followed
// by its NUL, its count within the node, its links and children within the
// file. Built in only where KV_INDEX_INVARIANTS is defined (the sanitize
// build); elsewhere the calls are empty and cost nothing. A violation is a
// fault of the engine: the program names it and aborts before the bytes
// reach the file.
#ifndef KV_INDEX_INVARIANTS_H
#define KV_INDEX_INVARIANTS_H

#include <korvane/index_check.h>

#include "index/engine.h"

namespace kv::idx {

#ifdef KV_INDEX_INVARIANTS
void assert_node_sound(const Tree &t, long n, const AVL_TREE *node);
void assert_header_sound(const INDEX &h);
#else
inline void assert_node_sound(const Tree &, long, const AVL_TREE *) {}
inline void assert_header_sound(const INDEX &) {}
#endif

}  // namespace kv::idx

#endif
