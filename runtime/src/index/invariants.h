// Debug checks of the tree's invariants, made on every node and header the
// engine is about to write: a node's entries in key order, each key followed
// by its NUL, its count within the node, no link naming the node itself, its
// children within the tree; the header's node numbers within End_Node. Built
// in only where KV_INDEX_INVARIANTS is defined (the sanitize build);
// elsewhere the calls are empty and cost nothing.
//
// A violation is a fault of the engine only where the file was sound: a
// damaged file may hand the engine nodes it moves on as they are. So the
// checks hold for a file this process has seen empty (every node in it is
// then the engine's own making) until it reads a node of it that breaks
// them, or opens it again. A violation names the node and aborts before the
// bytes reach the file.
#pragma once

#include <kv/index_check.h>

#include "index/engine.h"

namespace kv::idx {

#ifdef KV_INDEX_INVARIANTS
// A header read to open the file (not one an operation reads again).
void note_opened(HFILE locker);
// A header an operation read: an empty tree makes the file one to check.
void note_header_read(const Tree &t);
// A node read: one that breaks the invariants stops the checks of its file.
void note_node_read(const Tree &t, long n, const AVL_TREE *node);
void assert_node_sound(const Tree &t, long n, const AVL_TREE *node);
void assert_header_sound(const Tree &t);
#else
inline void note_opened(HFILE) {}
inline void note_header_read(const Tree &) {}
inline void note_node_read(const Tree &, long, const AVL_TREE *) {}
inline void assert_node_sound(const Tree &, long, const AVL_TREE *) {}
inline void assert_header_sound(const Tree &) {}
#endif

}  // namespace kv::idx
