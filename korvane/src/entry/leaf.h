// Reading one leaf of an index file for the browse keys and the repair
// mode. Node n lies at 32 + (n - 1) * 4096: six 32-bit little-endian head
// words (Leaf, Parent, LChild, RChild, Used, Offset), then the entries, each
// the key with its NUL (Key_Len bytes) and a 32-bit record number.
#pragma once

#include <os2.h>

#include <array>
#include <string>

#include "korvane/index.h"
#include "kv/index_node.h"

namespace korvane::entry {

struct Leaf {
  unsigned long leaf = 0;
  long parent = 0, lchild = 0, rchild = 0;
  unsigned long used = 0;
  long offset = 0;
  unsigned long key_len = 0;  // bytes of a key and its NUL
  std::array<unsigned char, KV_NODE_ENTRY_BYTES> entries{};

  unsigned long entry_size() const { return kv::entry_bytes(key_len); }
  // Entry k, counted from 1 (1..used).
  long record(unsigned long k) const;
  std::string key(unsigned long k) const;
};

// Node access: position, lock 4096 bytes, read, position, unlock. 0, or -1
// (position), -8 (lock), -2 (read, or a node that cannot be right), -9
// (unlock). The header gives the key width and the highest node number.
int read_leaf(HFILE handle, const INDEX &header, long node, Leaf &out);

}  // namespace korvane::entry
