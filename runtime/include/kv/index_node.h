// The entries of an index node and the locked read of one node, for the
// programs that walk an index file themselves (the browse keys, the repair
// mode, the listings). The engine decodes its nodes with the same accessors.
//
// An entry is the key text padded with NULs to Key_Len bytes (the key width
// and one NUL), then a 32-bit little-endian number: the record number in a
// leaf, a child node in an internal node. Entries lie side by side from the
// start of the node's entry area. Format: docs/formats.md#index-file.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "korvane/index.h"
#include "kv/le32.h"

namespace kv {

// The bytes of one entry of an index whose header says Key_Len.
inline constexpr std::size_t entry_bytes(std::size_t key_len) { return key_len + 4; }

// Max_Obj of an index: the entries a node holds at rest, one fewer than fit
// in its entry area.
inline constexpr unsigned node_capacity(std::size_t key_len) {
  return static_cast<unsigned>(KV_NODE_ENTRY_BYTES / entry_bytes(key_len)) - 1;
}

// Entry k (from 0) of an entry area.
inline const unsigned char *entry_at(const unsigned char *entries, std::size_t key_len, std::size_t k) {
  return entries + k * entry_bytes(key_len);
}

// The key text of entry k, without its NULs.
inline std::string_view entry_key(const unsigned char *entries, std::size_t key_len, std::size_t k) {
  const char *at = reinterpret_cast<const char *>(entry_at(entries, key_len, k));
  return std::string_view(at, strnlen(at, key_len));
}

// The number (record number or child node) of entry k.
inline long entry_number(const unsigned char *entries, std::size_t key_len, std::size_t k) {
  return get_le32s(entry_at(entries, key_len, k) + key_len);
}

// How many of `used` entries fit the entry area: a damaged count never leads
// a reader past the node.
inline std::size_t entries_in_node(unsigned long used, std::size_t key_len) {
  const std::size_t fits = KV_NODE_ENTRY_BYTES / entry_bytes(key_len);
  return used < fits ? static_cast<std::size_t>(used) : fits;
}

// The file offset of node n.
inline constexpr long index_node_offset(long n) { return KV_INDEX_HEADER_BYTES + (n - 1) * KV_INDEX_NODE_BYTES; }

// Reads node n of an index file whole under the node's lock, held through
// `locker` (the file's own handle or Korvane[i].locked), and decodes it into
// `node`; a node cut short by the end of the file decodes what came and
// leaves the rest as it was, *got (when given) telling how many bytes came.
// 0, -1 (position), -8 (lock), -2 (read), -9 (unlock); the lock is released
// whatever failed.
int read_index_node(HFILE file, HFILE locker, long n, AVL_TREE *node, ULONG *got = nullptr);

}  // namespace kv
