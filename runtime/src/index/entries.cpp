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

// cursor_index needs the quotient exactly for the offsets of entries (any
// other offset fails its check whatever quotient it gets).
constexpr bool reciprocals_divide_exactly() {
  for (std::size_t width = 1; width <= KV_MAX_KEY_WIDTH; ++width) {
    const Shape &s = kShapes[width];
    for (std::uint64_t i = 0; i * s.esize < static_cast<std::uint64_t>(kNodeBytes); ++i)
      if ((i * s.esize * s.reciprocal) >> 32 != i) return false;
  }
  return true;
}
static_assert(reciprocals_divide_exactly());

}  // namespace

// The buffer needs room for one entry more: an insertion calls this on a full node too, and splits
// it or shares its entries afterwards. key must not point into the entries that move, since they
// move before it is copied.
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
  // With Used 5 and i 2, entries 3 and 4 move down. i must be below Used, or the unsigned count
  // wraps.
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

}  // namespace kv::idx
