// The tree's invariants, checked before a node or header is written (see
// invariants.h). Only the sanitize build compiles the checks in.
#include "index/invariants.h"

#ifndef KV_INDEX_INVARIANTS

bool kv::idx::checks_index_invariants() { return false; }

#else

#include <array>
#include <cstdio>
#include <cstdlib>

namespace kv::idx {
namespace {

// The files (by lock handle) whose every node so far was the engine's own.
std::array<HFILE, 32> g_checked{};

bool checked(HFILE locker) {
  for (const HFILE h : g_checked)
    if (h == locker && h != 0) return true;
  return false;
}

void stop_checking(HFILE locker) {
  for (HFILE &h : g_checked)
    if (h == locker) h = 0;
}

void start_checking(HFILE locker) {
  if (locker == 0 || checked(locker)) return;
  for (HFILE &h : g_checked)
    if (h == 0) {
      h = locker;
      return;
    }
}

struct Fault {
  const char *what = nullptr;  // null: none
  long detail = 0;
};

// What breaks the invariants a single node carries; end bounds its
// children (kMaxNodes where the header may be older than the node).
Fault node_fault(const Tree &t, long n, const AVL_TREE *node, long end) {
  const Shape &s = t.shape;
  if (node->Leaf > 1) return {"Leaf is neither 0 nor 1", static_cast<long>(node->Leaf)};
  if (node->Used > s.cap) return {"more entries than a node holds at rest", static_cast<long>(node->Used)};
  if (node->Parent == n || node->LChild == n || node->RChild == n) return {"a link names the node itself", n};
  for (unsigned i = 0; i < node->Used; ++i) {
    if (entry(node, s, i)[s.width] != 0) return {"no NUL after the key of entry", static_cast<long>(i)};
    if (i > 0 && compare_key(entry(node, s, i - 1), entry(node, s, i), s) > 0)
      return {"entry out of key order", static_cast<long>(i)};
  }
  if (node->Leaf == 1)
    for (unsigned c = 0; c <= node->Used; ++c) {
      const long child = child_at(node, s, c);
      if (child < 1 || child > end || child == n) return {"child outside the tree's nodes", child};
    }
  return {};
}

[[noreturn]] void violated(long n, const Fault &f) {
  std::fprintf(stderr, "index invariant violated: node %ld: %s (%ld)\n", n, f.what, f.detail);
  std::abort();
}

}  // namespace

bool checks_index_invariants() { return true; }

void note_opened(HFILE locker) { stop_checking(locker); }

void note_header_read(const Tree &t) {
  if (t.hdr->Root == 0) start_checking(t.locker);
}

void note_node_read(const Tree &t, long n, const AVL_TREE *node) {
  if (checked(t.locker) && node_fault(t, n, node, kMaxNodes).what != nullptr) stop_checking(t.locker);
}

void assert_node_sound(const Tree &t, long n, const AVL_TREE *node) {
  if (!checked(t.locker)) return;
  // The cached header may be older than nodes another program added; only
  // a header read in this operation bounds the children.
  const Fault f = node_fault(t, n, node, header_is_fresh(t) ? t.hdr->End_Node : kMaxNodes);
  if (f.what != nullptr) violated(n, f);
}

void assert_header_sound(const Tree &t) {
  if (!checked(t.locker)) return;
  const INDEX &h = *t.hdr;
  const auto beyond = [&](long x) { return x < 0 || x > h.End_Node; };
  if (h.End_Node < 0 || h.End_Node > kMaxNodes) violated(0, {"header: End_Node out of range", h.End_Node});
  if (beyond(h.Root)) violated(0, {"header: Root beyond End_Node", h.Root});
  if (beyond(h.Nxt_Node)) violated(0, {"header: Nxt_Node beyond End_Node", h.Nxt_Node});
  if (beyond(h.L_Justified)) violated(0, {"header: L_Justified beyond End_Node", h.L_Justified});
  if (beyond(h.R_Justified)) violated(0, {"header: R_Justified beyond End_Node", h.R_Justified});
}

}  // namespace kv::idx

#endif
