// Many keys of one index at once, in key order: the keys that fall into the
// leaf the one before them went into join it there, and the leaf is written
// once for all of them. The index then holds what inserting them one at a
// time in that order gives.
#pragma once

#include <cstddef>
#include <span>

namespace kv::idx {

struct SortedKey {
  const unsigned char *key;  // the key's bytes, NUL after them (as avl_insert takes them)
  long recno;
};

// The keys of index slot `index`, all of one width, sorted by key and equal
// keys by record number (each then goes in before the ones equal to it,
// as one at a time puts them). avl_insert's codes: 0, KV_DUPLICATE_KEY (a
// unique key already there or twice among them) or KV_FAILED; what went in
// before a failure stays, for the caller's rollback.
int insert_sorted(int index, std::span<const SortedKey> keys, bool unique);

}  // namespace kv::idx
