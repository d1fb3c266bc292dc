// Internal interface of the index engine: entry geometry, node and header
// access, work buffers and the operation lock. The public C routines are
// thin wrappers over these.
#pragma once

#include <korvane/index.h>
#include <kv/index_node.h>
#include <kv/le32.h>
#include <korvane/operation_lock.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "files/locks.h"
#include "kv/journal.h"

namespace kv::shared {
struct Snapshot;
}

namespace kv::idx {

inline constexpr long kHeaderBytes = KV_INDEX_HEADER_BYTES;
inline constexpr long kNodeBytes = KV_INDEX_NODE_BYTES;
inline constexpr long kEntryArea = KV_NODE_ENTRY_BYTES;
inline constexpr long kHeadBytes = kNodeBytes - kEntryArea;

// Every search holds a shared lock on this range, every insertion and
// deletion an exclusive lock of the whole file with it, for the whole
// operation (korvane/operation_lock.h:
// one byte for a 32-bit program, from that byte far beyond any node for a
// 64-bit one). Programs that only follow the per-transfer locks never touch
// it: a 32-bit program's last node (kMaxNodes, 524287) ends at 0x7FFFF020,
// below it; a 64-bit program's nodes inside the range are guarded by it.
inline constexpr long kOperationLockOffset = KV_OPERATION_LOCK_OFFSET;
inline constexpr long kOperationLockBytes = KV_OPERATION_LOCK_BYTES;
inline constexpr long kMaxNodes = (KV_FILE_LIMIT - kHeaderBytes) / kNodeBytes < KV_MAX_NODE_NUMBER
                                      ? (KV_FILE_LIMIT - kHeaderBytes) / kNodeBytes
                                      : KV_MAX_NODE_NUMBER;

// Bounds on descents: a tree of nodes holding at least 48 entries never comes
// near this depth, so reaching it means the file has a cycle.
inline constexpr int kMaxDepth = 32;

// Routine name texts for errfunc.
namespace who {
inline constexpr const char *locate_index = "locate_index() : ";
inline constexpr const char *search_tree = "search_tree() : ";
inline constexpr const char *search_next = "search_next() : ";
inline constexpr const char *search_prev = "search_prev() : ";
inline constexpr const char *search_news = "search_news() : ";
inline constexpr const char *locate_file = "locate_file() : ";
inline constexpr const char *leaf_slot = "leaf_slot() : ";
inline constexpr const char *child_pointer = "child_pointer() : ";
inline constexpr const char *avl_insert = "avl_insert() : ";
inline constexpr const char *avl_delete = "avl_delete() : ";
inline constexpr const char *avl_balance = "avl_balance() : ";
inline constexpr const char *adopt_child = "adopt_child() : ";
inline constexpr const char *concate_nodes = "concate_nodes() : ";
inline constexpr const char *init_tree = "initTree() : ";
}  // namespace who

// Codes of errcde (korvane/status_codes.h), by the engine's short names.
enum Code : int {
  kSeekFailed = KV_SEEK_FAILED,
  kReadFailed = KV_READ_FAILED,
  kWriteFailed = KV_WRITE_FAILED,
  kNoMemory = KV_NO_MEMORY,
  kLockFailed = KV_LOCK_FAILED,
  kUnlockFailed = KV_UNLOCK_FAILED,
};

// Stores code and the routine's name text; returns KV_FAILED.
int fail(int code, const char *routine);

// ---- Entries -------------------------------------------------------------

struct Shape {
  std::size_t width = 0;  // key text length
  std::size_t esize = 0;  // entry size: width + NUL + 4-byte number
  unsigned cap = 0;       // Max_Obj: entries a node holds at rest
  // ceil(2^32 / esize): an offset within a node (below 2^13) times it,
  // shifted down by 32, is the offset divided by esize exactly, without a
  // division on every step of a walk.
  std::uint64_t reciprocal = 0;
};

// A copy of a key text of any width with its NUL, held while the node it
// came from changes.
inline constexpr std::size_t kKeyBuffer = 80;
static_assert(kKeyBuffer > KV_MAX_KEY_WIDTH);

// Every width's shape, worked out once: every step of a walk asks for one.
// The reciprocal divides every offset within a node exactly: the error of
// ceil(2^32 / e) is below e, and an offset below 2^13 times it stays below
// 2^32 / e (checked in entries.cpp).
inline constexpr std::array<Shape, KV_MAX_KEY_WIDTH + 1> kShapes = [] {
  std::array<Shape, KV_MAX_KEY_WIDTH + 1> shapes{};
  for (std::size_t width = 1; width <= KV_MAX_KEY_WIDTH; ++width) {
    const std::size_t esize = kv::entry_bytes(width + 1);
    shapes[width] = Shape{width, esize, kv::node_capacity(width + 1), ((std::uint64_t{1} << 32) + esize - 1) / esize};
  }
  return shapes;
}();

inline std::optional<Shape> shape_for_width(std::size_t width) {
  if (width < 1 || width > KV_MAX_KEY_WIDTH) return std::nullopt;
  return kShapes[width];
}
// The width of indexKey, as key_width tells it, eight bytes at a time:
// indexKey is an array of ours, long enough for every word read here.
inline std::size_t index_key_width() {
  constexpr std::size_t kSpan = KV_MAX_KEY_WIDTH + 1;
  static_assert(sizeof(indexKey) >= kSpan && kSpan >= 8);
  const auto *text = reinterpret_cast<const unsigned char *>(indexKey);
  for (std::size_t at = 0; at < kSpan; at += 8) {
    const std::size_t from = at + 8 <= kSpan ? at : kSpan - 8;  // the last word overlaps the one before
    std::uint64_t w = 0;
    std::memcpy(&w, text + from, 8);
    // The lowest byte that is zero sets the lowest bit here (bytes above
    // it may be marked by the borrow, never those below).
    const std::uint64_t zero = (w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL;
    if (zero != 0) return from + static_cast<std::size_t>(std::countr_zero(zero)) / 8;
  }
  return 0;
}
// Width of a key text, bounded: 0 when it is empty or longer than 77.
inline std::size_t key_width(const unsigned char *key) {
  if (key == nullptr) return 0;
  // Most callers pass indexKey, whose width is told a word at a time.
  if (key == reinterpret_cast<const unsigned char *>(indexKey)) return index_key_width();
  const void *nul = std::memchr(key, 0, KV_MAX_KEY_WIDTH + 1);
  return nul == nullptr ? 0 : static_cast<std::size_t>(static_cast<const unsigned char *>(nul) - key);
}

// The signed words of nodes and headers, in the codec of every file format.
inline long get32(const unsigned char *p) { return kv::get_le32s(p); }
inline void put32(unsigned char *p, long value) { kv::put_le32s(p, static_cast<std::int32_t>(value)); }

inline unsigned char *entry(AVL_TREE *n, const Shape &s, unsigned i) { return n->buffer + i * s.esize; }
inline const unsigned char *entry(const AVL_TREE *n, const Shape &s, unsigned i) { return n->buffer + i * s.esize; }
inline long entry_long(const AVL_TREE *n, const Shape &s, unsigned i) {
  return kv::entry_number(n->buffer, s.width + 1, i);
}
inline void set_entry_long(AVL_TREE *n, const Shape &s, unsigned i, long v) { put32(entry(n, s, i) + s.width + 1, v); }
// Child c of an internal node: 0 is Offset, c >= 1 the number of entry c.
inline long child_at(const AVL_TREE *n, const Shape &s, unsigned c) {
  return c == 0 ? n->Offset : entry_long(n, s, c - 1);
}
// memcmp over the key and its NUL.
static_assert(std::endian::native == std::endian::little, "compare_key reads keys as little-endian words");
// Eight bytes at a time, compared as big-endian words: memcmp's order
// without its call, for the short keys of an index.
// A key of eight bytes or more ends with the eight bytes before its end,
// which overlap bytes already found equal: no byte loop for the tail.
inline int compare_key(const unsigned char *a, const unsigned char *b, const Shape &s) {
  const std::size_t n = s.width + 1;
  const auto words_differ = [&](std::size_t at) {
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    if (x == y) return 0;
    return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  };
  if (n >= 8) {
    std::size_t at = 0;
    for (; at + 8 <= n; at += 8)
      if (const int c = words_differ(at)) return c;
    return at == n ? 0 : words_differ(n - 8);
  }
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}
// The entry an offset within a node that lies on an entry boundary is the
// start of, without a division (Shape::reciprocal).
inline unsigned entry_at(const Shape &s, std::size_t at) { return static_cast<unsigned>((at * s.reciprocal) >> 32); }

// The first of the n entries from base on not less than the key, by the
// comparison less (entry < key), for base .. base + n within the node:
// every entry before base is less, and the answer lies within base .. base
// + n. Without a branch on the comparisons, which no predictor guesses.
// Each step compares several entries at once (seven at the eighths of a
// wide range, three at the quarters of a narrower one), whose loads do not
// wait for one another: a leaf of 250 entries takes four steps that wait
// each for the one before, not eight.
template <class Less>
inline unsigned lower_bound_by(const unsigned char *entries, unsigned used, std::size_t esize, const Shape &s,
                               Less less) {
  const unsigned char *base = entries;
  std::size_t n = used;
  while (n >= 16) {
    const std::size_t e = n / 8;
    const std::size_t stride = e * esize;
    const unsigned char *last = base + (e - 1) * esize;  // the last entry of the first eighth
    unsigned below = 0;
    for (std::size_t k = 0; k < 7; ++k) below += static_cast<unsigned>(less(last + k * stride));
    base += below * stride;
    // e, or n - 7e past the seventh eighth: by a mask, not a branch.
    n = e + ((n - 8 * e) & (std::size_t{0} - static_cast<std::size_t>(below == 7)));
  }
  while (n >= 4) {
    const std::size_t q = n / 4;
    const unsigned char *q1 = base + (q - 1) * esize;
    const unsigned below = static_cast<unsigned>(less(q1)) + static_cast<unsigned>(less(q1 + q * esize)) +
                           static_cast<unsigned>(less(q1 + 2 * q * esize));
    base += below * q * esize;
    // q, or n - 3q past the third quarter: by a mask, not a branch.
    n = q + ((n - 4 * q) & (std::size_t{0} - static_cast<std::size_t>(below == 3)));
  }
  while (n > 1) {
    const std::size_t half = n / 2;
    const unsigned char *probe = base + half * esize;
    base = less(probe - esize) ? probe : base;
    n -= half;
  }
  return entry_at(s, static_cast<std::size_t>(base - entries)) + (less(base) ? 1U : 0U);
}

// Index (0-based) of the first of `used` entries not less than key; used
// when none. The key's first eight bytes are put in order once: a
// comparison mostly ends with one load of the entry's.
inline unsigned lower_bound_in(const unsigned char *entries, unsigned used, const Shape &s, const unsigned char *key) {
  if (used == 0) return 0;
  if (s.width + 1 >= 8) {
    std::uint64_t k = 0;
    std::memcpy(&k, key, 8);
    const std::uint64_t ordered = __builtin_bswap64(k);
    return lower_bound_by(entries, used, s.esize, s, [&](const unsigned char *e) {
      std::uint64_t x = 0;
      std::memcpy(&x, e, 8);
      x = __builtin_bswap64(x);
      if (x != ordered) return x < ordered;
      return compare_key(e, key, s) < 0;
    });
  }
  return lower_bound_by(entries, used, s.esize, s, [&](const unsigned char *e) { return compare_key(e, key, s) < 0; });
}

// Index (0-based) of the first entry not less than key; Used when none.
inline unsigned lower_bound(const AVL_TREE *n, const Shape &s, const unsigned char *key) {
  return lower_bound_in(n->buffer, n->Used, s, key);
}

// The entry index (0..Used) a cursor into B_tree stands at, or kNotAnEntry
// when it does not stand on an entry boundary of B_tree. Inline: every step of a
// walk in key order asks it.
inline constexpr long kNotAnEntry = -1;
inline long cursor_index(const Shape &s, const unsigned char *cursor) {
  if (B_tree == nullptr || cursor == nullptr || cursor < B_tree->buffer) return kNotAnEntry;
  const auto at = static_cast<std::size_t>(cursor - B_tree->buffer);
  if (at >= kNodeBytes) return kNotAnEntry;
  const std::size_t i = static_cast<std::size_t>((at * s.reciprocal) >> 32);
  if (i * s.esize != at || i > B_tree->Used) return kNotAnEntry;
  return static_cast<long>(i);
}

// Opens a gap of one entry at i (i <= Used) and stores (key, value) there.
void insert_entry(AVL_TREE *n, const Shape &s, unsigned i, const unsigned char *key, long value);
// Removes entry i and clears the freed tail.
void remove_entry(AVL_TREE *n, const Shape &s, unsigned i);
// Clears the buffer behind the Used entries.
void clear_tail(AVL_TREE *n, const Shape &s);
void clear_node(AVL_TREE *n);

// ---- Files ---------------------------------------------------------------

// One index file: the handle for transfers, the one for locks, its header.
struct Tree {
  HFILE file = 0;
  HFILE locker = 0;
  INDEX *hdr = nullptr;
  Shape shape;
  ISAM *cursor = nullptr;  // the slot's cursor, when bound to a slot
};

// The tree of slot i for keys of the given width; fails (-1 with routine's
// name) for a slot outside 0..19 or a width outside 1..77.
// Inline: every step of a walk asks for it.
inline std::optional<Tree> slot_tree(int i, std::size_t width, const char *routine) {
  const auto shape = shape_for_width(width);
  if (i < 0 || i >= _NFILE || !shape) {
    fail(kSeekFailed, routine);
    return std::nullopt;
  }
  Tree t;
  t.file = RDBMS[i].Handle;
  t.locker = Korvane[i].locked != 0 ? Korvane[i].locked : RDBMS[i].Handle;
  t.hdr = &Korvane[i];
  t.shape = *shape;
  t.cursor = &RDBMS[i];
  return t;
}
// The same for the C routines whose interface takes no key (leaf_slot,
// search_next and to_next, search_news, ...): the width of indexKey, where
// their callers (generated programs among them) put the key of the
// operation, or the index's Key_Len when indexKey is empty. The library's
// own operations pass the width of their key instead.
inline std::optional<Tree> slot_tree_of_index_key(int i, const char *routine) {
  std::size_t width = index_key_width();
  if (width == 0 && i >= 0 && i < _NFILE && Korvane[i].Key_Len >= 2) width = Korvane[i].Key_Len - 1;
  return slot_tree(i, width, routine);
}

inline long node_offset(long n) { return kHeaderBytes + (n - 1) * kNodeBytes; }
inline bool node_in_range(const Tree &t, long n) { return n >= 1 && n <= t.hdr->End_Node; }

// Node access: position, lock, one transfer, position, unlock. Reads made
// under an operation lock leave out the node lock (see read_node). A node
// that fails its checks (number out of range, a count beyond capacity, a
// short read) fails like a read (-2). Return 0 or -1 with errcde/errfunc set.
int read_node(const Tree &t, long n, AVL_TREE *dst, const char *routine);
int write_node(const Tree &t, long n, const AVL_TREE *src, const char *routine);

// Header access into t.hdr, keeping the in-memory `locked`; the header read
// is checked for consistency (node numbers within End_Node). 0 or -1.
int refresh_header(const Tree &t, const char *routine);
int store_header(const Tree &t, const char *routine);
bool same_header(const INDEX &a, const INDEX &b);
// Node numbers of the header within 0..End_Node, End_Node within the file
// limit and within the index file open on `file` (nodes_in_file).
bool header_sane(const INDEX &h, HFILE file);
// Whether the file holds nodes 1..end_node. Headers that a 32-bit program's
// file can hold pass without a look; beyond, the file's size is asked once
// per growth, so that a damaged End_Node neither makes an insertion extend
// the file by terabytes nor lets a guard against cycles run for 2^31 steps.
bool nodes_in_file(HFILE file, long end_node);

// ---- Buffers and operations ----------------------------------------------

struct WorkBuffers {
  AVL_TREE *sibling = nullptr;
  AVL_TREE *other = nullptr;
  AVL_TREE *fresh = nullptr;
  AVL_TREE *parent = nullptr;
  AVL_TREE *spare = nullptr;
};
// The buffers, allocated on first use; null (-7 with routine's name) when
// memory runs out.
WorkBuffers *work_buffers(const char *routine);

// Holds the operation lock of a tree for the duration of one operation (a
// search the shared range, an insertion or deletion the whole file: see
// operation.cpp). Nested operations (a routine calling another public routine) join the
// outer one.
//
// The header in Korvane[i] is a cache: an operation reads it from the file
// only when it needs it (ensure_fresh_header): before it changes any header
// word, when the cached root is no longer a root, or when a node number
// lies beyond the cached End_Node. Under the operation lock no other
// program of ours changes the file, so the header read then stays valid to
// the end of the operation.
//
// A look-up may first try without any lock (Operation::optimistic): its
// reads come from the file's mapping, bounded by the size in the file's
// shared state, and its commit keeps the result only when that state's
// version did not move meanwhile (shared_state/shared_state.h). When it
// cannot stand (fell_through), the look-up is made again under the lock.
class Operation {
 public:
  struct Optimistic {};
  static constexpr Optimistic optimistic{};
  Operation(const Tree &t, files::LockMode mode, const char *routine);
  Operation(const Tree &t, Optimistic, const char *routine);
  ~Operation();
  Operation(const Operation &) = delete;
  Operation &operator=(const Operation &) = delete;
  bool ok() const { return ok_; }
  // Writes the header when it was read and changed, releases the lock; 0 or -1.
  int commit();
  // Releases the lock; keeps errcde of the failure being reported.
  void abandon();
  // An optimistic look-up that could not start, read what it needed, or
  // see the same version at its commit, or failed for any reason but an
  // injected read fault: its result must not be used.
  bool fell_through() const;
  // An optimistic look-up that could not start because a change of the file
  // was under way, or saw the version move: trying again once that change
  // is over may succeed without the lock.
  bool met_a_writer() const;
  // After meeting a writer: waits, in user space, until trying again may
  // succeed without the lock (the node or the file it met is no longer being
  // changed), or the deadline has passed; whether it may.
  bool wait_for_writer(std::chrono::steady_clock::time_point deadline) const;

 private:
  const Tree &tree_;
  const char *routine_;
  journal::Scope scope_;  // an insertion's or deletion's part in the journal
  bool outer_ = false;
  bool held_ = false;
  bool ok_ = false;
  bool optimistic_ = false;
  bool stale_ = false;                         // the version moved, or a read was not to be had
  bool read_fault_ = false;                    // a read failed as DosRead fails
  bool met_writer_ = false;                    // a change was under way, or came, during an optimistic look-up
  bool exclusive_ = false;                     // an insertion's or deletion's: the whole file is locked
  INDEX cached_{};                             // the header cache before an optimistic look-up
  std::optional<std::uint16_t> blocked_slot_;  // the node slot a look-up by node found being changed
  long lock_offset() const { return exclusive_ ? 0L : kOperationLockOffset; }
  long lock_bytes() const { return exclusive_ ? KV_WHOLE_FILE_LOCK_BYTES : kOperationLockBytes; }
};

// Whether an operation holds the operation lock of this lock handle.
bool in_operation(HFILE locker);
// Reads the header into t.hdr once per operation (outside an operation:
// every time). 0, or -1 on failure.
int ensure_fresh_header(const Tree &t, const char *routine);
// Whether the header was read in the operation under way.
bool header_is_fresh(const Tree &t);

// Where an optimistic look-up is under way on the lock handle: the bound on
// its reads, and what became of them.
struct OptimisticReads {
  shared::Snapshot *snapshot = nullptr;  // the version(s) its reads are kept by, and their bound
  bool unavailable = false;              // a read could not be made from the mapping
  bool failed = false;                   // a read failed as DosRead fails
};
OptimisticReads *optimistic_reads(HFILE locker);

}  // namespace kv::idx
