// Entry geometry and the in-node edits shared by search, insertion and
// deletion.
#include <array>
#include <cstring>

#include "index/engine.h"

namespace kv::idx {

int fail(int code, const char *routine) {
  errcde = code;
  std::strncpy(errfunc, routine, ERRFUNC_SIZE - 1);
  errfunc[ERRFUNC_SIZE - 1] = '\0';
  return KV_FAILED;
}

namespace {

// Every width's shape, worked out once: every step of a walk asks for one.
constexpr std::array<Shape, KV_MAX_KEY_WIDTH + 1> kShapes = [] {
  std::array<Shape, KV_MAX_KEY_WIDTH + 1> shapes{};
  for (std::size_t width = 1; width <= KV_MAX_KEY_WIDTH; ++width)
    shapes[width] = Shape{width, kv::entry_bytes(width + 1), kv::node_capacity(width + 1)};
  return shapes;
}();

}  // namespace

std::optional<Shape> shape_for_width(std::size_t width) {
  if (width < 1 || width > KV_MAX_KEY_WIDTH) return std::nullopt;
  return kShapes[width];
}

std::size_t key_width(const unsigned char *key) {
  if (key == nullptr) return 0;
  const void *nul = std::memchr(key, 0, KV_MAX_KEY_WIDTH + 1);
  return nul == nullptr ? 0 : static_cast<std::size_t>(static_cast<const unsigned char *>(nul) - key);
}

unsigned lower_bound(const AVL_TREE *n, const Shape &s, const unsigned char *key) {
  unsigned lo = 0, hi = n->Used;
  while (lo < hi) {
    const unsigned mid = lo + (hi - lo) / 2;
    if (compare_key(entry(n, s, mid), key, s) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

void insert_entry(AVL_TREE *n, const Shape &s, unsigned i, const unsigned char *key, long value) {
  unsigned char *at = entry(n, s, i);
  std::memmove(at + s.esize, at, (n->Used - i) * s.esize);
  std::memcpy(at, key, s.width);
  at[s.width] = '\0';
  put32(at + s.width + 1, value);
  ++n->Used;
}

void remove_entry(AVL_TREE *n, const Shape &s, unsigned i) {
  unsigned char *at = entry(n, s, i);
  std::memmove(at, at + s.esize, (n->Used - i - 1) * s.esize);
  --n->Used;
  clear_tail(n, s);
}

void clear_tail(AVL_TREE *n, const Shape &s) {
  const std::size_t used = n->Used * s.esize;
  std::memset(n->buffer + used, 0, static_cast<std::size_t>(kEntryArea) - used);
}

void clear_node(AVL_TREE *n) {
  n->Leaf = 0;
  n->Parent = n->LChild = n->RChild = 0;
  n->Used = 0;
  n->Offset = 0;
  std::memset(n->buffer, 0, sizeof n->buffer);
}

std::optional<Tree> slot_tree(int i, std::size_t width, const char *routine) {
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

std::optional<Tree> slot_tree_of_index_key(int i, const char *routine) {
  std::size_t width = key_width(reinterpret_cast<const unsigned char *>(indexKey));
  if (width == 0 && i >= 0 && i < _NFILE && Korvane[i].Key_Len >= 2) width = Korvane[i].Key_Len - 1;
  return slot_tree(i, width, routine);
}

}  // namespace kv::idx
