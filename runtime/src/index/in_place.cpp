// A look-up's descent without a lock, searching each internal node where it
// lies in the file's mapping: no copy of the node, only the way down is
// taken out of it. The leaf is copied into the caller's node, as every
// descent leaves it.
#include <kv/file_views.h>

#include <cstring>

#include "index/path.h"
#include "shared_state/shared_state.h"

namespace kv::idx {
namespace {

// What a look at one node learned.
struct Look {
  const Shape *shape = nullptr;
  const unsigned char *key = nullptr;
  bool sane = false;  // the node's words can be right
  unsigned leaf = 0;
  unsigned used = 0;
  long parent = 0, lchild = 0, rchild = 0;
  unsigned pos = 0;  // an internal node: the child position the key leads to
  long child = 0;    // and that child
  long offset = 0;
  AVL_TREE *copy = nullptr;  // where a copy of the node goes: its entries in use
};

// Runs on the node's bytes in the mapping, which a writer may be changing:
// every word is bounded before it is used, and what it finds counts only
// when the look-up's versions still stand at its end.
void look_at(void *context, const unsigned char *raw) {
  Look &l = *static_cast<Look *>(context);
  l.leaf = static_cast<unsigned>(kv::get_le32(raw));
  l.offset = get32(raw + 20);
  l.parent = get32(raw + 4);
  l.lchild = get32(raw + 8);
  l.rchild = get32(raw + 12);
  l.used = static_cast<unsigned>(kv::get_le32(raw + 16));
  const Shape &s = *l.shape;
  l.sane = l.leaf <= 1 && l.used <= s.cap;
  if (!l.sane) return;
  if (l.copy != nullptr) {
    std::memcpy(l.copy->buffer, raw + kHeadBytes, l.used * s.esize);
    return;
  }
  if (l.leaf == 0) return;
  const unsigned char *entries = raw + kHeadBytes;
  const unsigned lo = lower_bound_in(entries, l.used, s, l.key);
  l.pos = lo;
  l.child = lo == 0 ? get32(raw + 20) : get32(entries + (lo - 1) * s.esize + s.width + 1);
}

// Looks at node n as read_node would read it: 0, or -1 with errcde set.
int look(const Tree &t, long n, Look &l, const char *routine) {
  if (n > t.hdr->End_Node && !header_is_fresh(t) && ensure_fresh_header(t, routine) != 0) return KV_FAILED;
  if (!node_in_range(t, n)) return fail(kReadFailed, routine);
  OptimisticReads *reads = optimistic_reads(t.locker);
  if (!shared::note_node(*reads->snapshot, n)) {
    reads->unavailable = true;
    return fail(kReadFailed, routine);
  }
  switch (kv::dos::visit_mapped_within(t.file, static_cast<unsigned long>(node_offset(n)), kNodeBytes,
                                       shared::size_bound(*reads->snapshot), look_at, &l)) {
    case kv::dos::ViewRead::done: break;
    case kv::dos::ViewRead::failed: reads->failed = true; return fail(kReadFailed, routine);
    case kv::dos::ViewRead::unavailable: reads->unavailable = true; return fail(kReadFailed, routine);
  }
  return l.sane ? 0 : fail(kReadFailed, routine);
}

}  // namespace

int copy_in_place(const Tree &t, long n, AVL_TREE *dst, const char *routine) {
  Look l;
  l.shape = &t.shape;
  l.copy = dst;
  if (look(t, n, l, routine) != 0) return KV_FAILED;
  dst->Leaf = l.leaf;
  dst->Parent = l.parent;
  dst->LChild = l.lchild;
  dst->RChild = l.rchild;
  dst->Used = l.used;
  dst->Offset = l.offset;
  return 0;
}

int descend_in_place(const Tree &t, const unsigned char *key, AVL_TREE *dst, Path &path, const char *routine) {
  Look l;
  l.shape = &t.shape;
  l.key = key;
  // The root as load_root finds it.
  const int settled = settle_root(t, routine, [&](long n) {
    if (look(t, n, l, routine) != 0) return RootRead::failed;
    const bool root = l.parent == 0 && l.lchild == 0 && l.rchild == 0 && l.used > 0;
    return root ? RootRead::root : RootRead::not_root;
  });
  if (settled != 0) return settled;
  if (t.hdr->Root == 0) return 0;
  path.depth = 0;
  long n = t.hdr->Root;
  for (;;) {
    if (path.depth == kMaxDepth) return fail(kReadFailed, routine);  // a cycle
    Step &step = path.steps[path.depth++];
    step.node = n;
    step.used = l.used;
    step.pos = 0;
    if (l.leaf == 0) break;
    step.pos = l.pos;
    n = l.child;
    if (look(t, n, l, routine) != 0) return KV_FAILED;
  }
  if (copy_in_place(t, n, dst, routine) != 0) return KV_FAILED;
  path.steps[path.depth - 1].used = dst->Used;
  return 1;
}

}  // namespace kv::idx
