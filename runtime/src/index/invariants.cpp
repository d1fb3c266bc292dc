// The tree's invariants, checked before a node or header is written (see
// invariants.h). Only the sanitize build compiles the checks in.
#include "index/invariants.h"

#ifndef KV_INDEX_INVARIANTS

bool kv::idx::checks_index_invariants() { return false; }

#else

#include <cstdio>
#include <cstdlib>

namespace kv::idx {
namespace {

[[noreturn]] void violated(long n, const char *what, long detail) {
  std::fprintf(stderr, "index invariant violated: node %ld: %s (%ld)\n", n, what, detail);
  std::abort();
}

}  // namespace

bool checks_index_invariants() { return true; }

void assert_node_sound(const Tree &t, long n, const AVL_TREE *node) {
  const Shape &s = t.shape;
  if (node->Leaf > 1) violated(n, "Leaf is neither 0 nor 1", static_cast<long>(node->Leaf));
  if (node->Used > s.cap) violated(n, "more entries than a node holds at rest", static_cast<long>(node->Used));
  if (node->Parent == n || node->LChild == n || node->RChild == n) violated(n, "a link names the node itself", n);
  for (unsigned i = 0; i < node->Used; ++i) {
    if (entry(node, s, i)[s.width] != 0) violated(n, "no NUL after the key of entry", static_cast<long>(i));
    if (i > 0 && compare_key(entry(node, s, i - 1), entry(node, s, i), s) > 0)
      violated(n, "entry out of key order", static_cast<long>(i));
  }
  if (node->Leaf == 0) return;
  // The cached header may be older than nodes another program added; only
  // a header read in this operation bounds the children.
  const long end = header_is_fresh(t) ? t.hdr->End_Node : kMaxNodes;
  for (unsigned c = 0; c <= node->Used; ++c) {
    const long child = child_at(node, s, c);
    if (child < 1 || child > end || child == n) violated(n, "child outside the tree's nodes", child);
  }
}

void assert_header_sound(const INDEX &h) {
  const auto within = [&](long x) { return x >= 0 && x <= h.End_Node; };
  if (h.End_Node < 0 || h.End_Node > kMaxNodes) violated(0, "End_Node out of range", h.End_Node);
  if (!within(h.Root)) violated(0, "Root beyond End_Node", h.Root);
  if (!within(h.Nxt_Node)) violated(0, "Nxt_Node beyond End_Node", h.Nxt_Node);
  if (!within(h.L_Justified)) violated(0, "L_Justified beyond End_Node", h.L_Justified);
  if (!within(h.R_Justified)) violated(0, "R_Justified beyond End_Node", h.R_Justified);
}

}  // namespace kv::idx

#endif
