// A look-up's descent without a lock, searching every node where it lies in
// the file's mapping, the leaf too: no copy of a node on the way, and the
// way down is taken in one visit of the mapping. The leaf is copied into
// the caller's node after its search (the caller sees it there, as every
// descent leaves it), so that the search need not wait for the copy.
#include <kv/file_views.h>

#include <cstring>

#include "index/invariants.h"
#include "index/path.h"
#include "shared_state/shared_state.h"

namespace kv::idx {
namespace {

// Why a walk through the mapping ended.
enum class Stop {
  leaf,          // on the leaf: its search and its copy are done
  not_root,      // the first node is no root: the header must be read again
  needs_header,  // a node beyond the cached End_Node: read the header, go on from it
  bad,           // a node that cannot be right (or a cycle): fails like a read
  unavailable,   // a node not to be read without the lock (a writer's, beyond the bound, too many)
  fault,         // a read failed as DosRead fails
};

// A descent's walk through the mapping, from `at` down to a leaf. Runs on
// bytes a writer may be changing: every word is bounded before it is used,
// and what it finds counts only when the look-up's versions still stand
// at its end.
struct Walk {
  // Given.
  const Shape *shape = nullptr;
  const unsigned char *key = nullptr;
  shared::Snapshot *snapshot = nullptr;
  long end_node = 0;         // the header's, as cached
  bool fresh = false;        // the header was read in this operation
  bool check_root = false;   // the first node must be a root
  AVL_TREE *copy = nullptr;  // where the leaf goes: its words and its entries in use
  bool locked = false;       // under an insertion's or deletion's lock: no versions, the leaf copied whole
  bool *saw_key = nullptr;   // when given: set when an internal node holds an entry equal to the key
  Path *path = nullptr;      // the way down, continued from its depth
  long at = 0;               // the node to begin at; where the walk ended
  // Found.
  Stop stop = Stop::bad;
  LeafFind found;
};

// The words at the head of a node, as they lie in the file.
struct Words {
  unsigned leaf = 0, used = 0;
  long parent = 0, lchild = 0, rchild = 0, offset = 0;
};
Words words_of(const unsigned char *raw) {
  return Words{static_cast<unsigned>(kv::get_le32(raw)),
               static_cast<unsigned>(kv::get_le32(raw + 16)),
               get32(raw + 4),
               get32(raw + 8),
               get32(raw + 12),
               get32(raw + 20)};
}

// A node's head words and its first `bytes` of entries into copy, as
// read_node leaves a node.
void copy_node(AVL_TREE *copy, const Words &words, const unsigned char *entries, std::size_t bytes) {
  copy->Leaf = words.leaf;
  copy->Parent = words.parent;
  copy->LChild = words.lchild;
  copy->RChild = words.rchild;
  copy->Used = words.used;
  copy->Offset = words.offset;
  std::memcpy(copy->buffer, entries, bytes);
}

// A leaf's entries in use are all copied after its search: every line of
// them is asked for at once, the quarters that the search's first step
// compares first, so that the search waits for few of them in turn and the
// copy finds them on the way in. (A prefetch never faults.)
void ask_for_entries(const unsigned char *entries, std::size_t bytes) {
  const std::size_t quarter = bytes / 4;
  __builtin_prefetch(entries + quarter);
  __builtin_prefetch(entries + 2 * quarter);
  __builtin_prefetch(entries + 3 * quarter);
  for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(entries + at);
}

void walk_down(void *context, const kv::dos::MappedView &view) {
  Walk &w = *static_cast<Walk *>(context);
  const Shape &s = *w.shape;
  Path &path = *w.path;
  for (bool first = true;; first = false) {
    const long n = w.at;
    if (n > w.end_node && !w.fresh) {
      w.stop = Stop::needs_header;
      return;
    }
    if (n < 1 || n > w.end_node || path.depth == kMaxDepth) return;  // bad: out of range, or a cycle
    if (!w.locked && !shared::note_node(*w.snapshot, n)) {
      w.stop = Stop::unavailable;
      return;
    }
    const auto offset = static_cast<unsigned long long>(node_offset(n));
    if (offset + kNodeBytes > view.size) {
      w.stop = Stop::unavailable;
      return;
    }
    if (kv::dos::read_fails()) {
      w.stop = Stop::fault;
      return;
    }
    const unsigned char *raw = view.bytes + offset;
    const Words words = words_of(raw);
    if (words.leaf > 1 || words.used > s.cap) return;  // bad
    if (first && w.check_root && !(words.parent == 0 && words.lchild == 0 && words.rchild == 0 && words.used > 0)) {
      w.stop = Stop::not_root;
      return;
    }
    const unsigned char *entries = raw + kHeadBytes;
    // A writer's leaf is copied whole, as read_node reads it: the bytes
    // behind its entries go back to the file with it.
    const std::size_t copied = w.locked ? static_cast<std::size_t>(kEntryArea) : words.used * s.esize;
    if (words.leaf == 0) ask_for_entries(entries, copied);
    const unsigned pos = lower_bound_in(entries, words.used, s, w.key);
    Step &step = path.steps[path.depth++];
    step.node = n;
    step.used = words.used;
    if (words.leaf == 0) {
      step.pos = 0;
      w.found.pos = pos;
      w.found.equal = pos < words.used && compare_key(entries + pos * s.esize, w.key, s) == 0;
      w.found.number = pos < words.used ? kv::entry_number(entries, s.width + 1, pos) : 0;
      copy_node(w.copy, words, entries, copied);
      w.stop = Stop::leaf;
      return;
    }
    if (w.saw_key != nullptr && pos < words.used && compare_key(entries + pos * s.esize, w.key, s) == 0)
      *w.saw_key = true;
    step.pos = pos;
    w.at = pos == 0 ? words.offset : get32(entries + (pos - 1) * s.esize + s.width + 1);
  }
}

// What walk() tells when the mapping cannot serve a writer's descent.
constexpr int kNoMapping = 2;

// Walks from w.at as far as it goes in one visit, reading the header again
// whenever a node lies beyond the cached End_Node. 0 with w.stop leaf or
// not_root, or -1 with errcde set (and the reads noted as the lock-free
// reads of read_node note them). A writer's walk that the mapping cannot
// serve (none, or a node beyond the size known) is kNoMapping, with
// nothing reported.
int walk(const Tree &t, Walk &w, const char *routine) {
  OptimisticReads *reads = w.locked ? nullptr : optimistic_reads(t.locker);
  // Under the writer's lock the file neither shrinks nor grows but by this
  // operation: the size last learned bounds its reads.
  const long long known = w.locked ? kv::dos::known_size(t.file) : 0;
  if (w.locked && known <= 0) return kNoMapping;
  const unsigned long long bound =
      w.locked ? static_cast<unsigned long long>(known) : shared::size_bound(*reads->snapshot);
  if (reads != nullptr) w.snapshot = reads->snapshot;
  const auto unavailable = [&] {
    if (w.locked) return kNoMapping;
    reads->unavailable = true;
    return fail(kReadFailed, routine);
  };
  const auto failed = [&] {
    if (reads != nullptr) reads->failed = true;
    return fail(kReadFailed, routine);
  };
  for (;;) {
    w.end_node = t.hdr->End_Node;
    w.fresh = header_is_fresh(t);
    w.stop = Stop::bad;
    switch (kv::dos::walk_mapped_within(t.file, bound, walk_down, &w)) {
      case kv::dos::ViewRead::done: break;
      case kv::dos::ViewRead::failed: return failed();
      case kv::dos::ViewRead::unavailable: return unavailable();
    }
    switch (w.stop) {
      case Stop::leaf:
      case Stop::not_root: return 0;
      case Stop::needs_header:
        if (ensure_fresh_header(t, routine) != 0) return KV_FAILED;
        // The nodes above stand as they were read; a first node not yet read
        // is still to be found a root.
        w.check_root = w.check_root && w.path->depth == 0;
        continue;
      case Stop::bad: return fail(kReadFailed, routine);
      case Stop::unavailable: return unavailable();
      case Stop::fault: return failed();
    }
  }
}

// The descent of w from the root as load_root finds it: the walk that finds
// it a root goes on down to the leaf. 1 with the leaf in w.copy, 0 for an
// empty tree, -1 failed, kNoMapping (a writer's).
int descend_walking(const Tree &t, Walk &w, const char *routine) {
  Path &path = *w.path;
  int walked = 0;
  const int settled = settle_root(t, routine, [&](long n) {
    path.depth = 0;
    w.at = n;
    w.check_root = true;
    walked = walk(t, w, routine);
    if (walked != 0) return RootRead::failed;
    return w.stop == Stop::leaf ? RootRead::root : RootRead::not_root;
  });
  if (walked == kNoMapping) return kNoMapping;
  if (settled != 0) return settled;
  if (t.hdr->Root == 0) return 0;
  if (w.stop == Stop::not_root) {
    // A header read in this operation names it: the descent goes down from
    // it all the same, as load_root's does.
    path.depth = 0;
    w.at = t.hdr->Root;
    w.check_root = false;
    walked = walk(t, w, routine);
    if (walked != 0) return walked;
  }
  return 1;
}

// What a look at one node copied, for copy_in_place.
struct Look {
  const Shape *shape = nullptr;
  bool sane = false;
  AVL_TREE *copy = nullptr;
};

void look_at(void *context, const unsigned char *raw) {
  Look &l = *static_cast<Look *>(context);
  const Words words = words_of(raw);
  l.sane = words.leaf <= 1 && words.used <= l.shape->cap;
  if (!l.sane) return;
  copy_node(l.copy, words, raw + kHeadBytes, words.used * l.shape->esize);
}

}  // namespace

int copy_in_place(const Tree &t, long n, AVL_TREE *dst, const char *routine) {
  if (n > t.hdr->End_Node && !header_is_fresh(t) && ensure_fresh_header(t, routine) != 0) return KV_FAILED;
  if (!node_in_range(t, n)) return fail(kReadFailed, routine);
  OptimisticReads *reads = optimistic_reads(t.locker);
  if (!shared::note_node(*reads->snapshot, n)) {
    reads->unavailable = true;
    return fail(kReadFailed, routine);
  }
  Look l;
  l.shape = &t.shape;
  l.copy = dst;
  switch (kv::dos::visit_mapped_within(t.file, static_cast<unsigned long>(node_offset(n)), kNodeBytes,
                                       shared::size_bound(*reads->snapshot), look_at, &l)) {
    case kv::dos::ViewRead::done: break;
    case kv::dos::ViewRead::failed: reads->failed = true; return fail(kReadFailed, routine);
    case kv::dos::ViewRead::unavailable: reads->unavailable = true; return fail(kReadFailed, routine);
  }
  return l.sane ? 0 : fail(kReadFailed, routine);
}

int descend_in_place(const Tree &t, const unsigned char *key, AVL_TREE *dst, Path &path, LeafFind *found,
                     const char *routine) {
  Walk w;
  w.shape = &t.shape;
  w.key = key;
  w.copy = dst;
  w.path = &path;
  const int got = descend_walking(t, w, routine);
  if (got == 1) *found = w.found;
  return got;
}

int descend_mapped(const Tree &t, const unsigned char *key, AVL_TREE *dst, Path &path, bool *saw_key,
                   const char *routine) {
  if (saw_key) *saw_key = false;
  Walk w;
  w.shape = &t.shape;
  w.key = key;
  w.copy = dst;
  w.locked = true;
  w.saw_key = saw_key;
  w.path = &path;
  const int got = descend_walking(t, w, routine);
  if (got == 1) note_node_read(t, path.leaf(), dst);
  return got == kNoMapping ? kNotMapped : got;
}

}  // namespace kv::idx
