/*
 * Copies one checked index node into a Leaf, from which the accessors then pick entries without
 * touching the file again.
 */
#include "entry/leaf.h"

#include <cstring>

#include "kv/index_node.h"

namespace korvane::entry {

// k is unsigned and unchecked, so 0 would wrap round; it must lie in 1..used.
long Leaf::record(unsigned long k) const { return kv::entry_number(entries.data(), key_len, k - 1); }

std::string Leaf::key(unsigned long k) const { return std::string(kv::entry_key(entries.data(), key_len, k - 1)); }

int read_leaf(HFILE handle, const INDEX &header, long node, Leaf &out) {
  // Key_Len counts the NUL, so 2 means a one-character key.
  if (node < 1 || node > header.End_Node || header.Key_Len < 2 || header.Key_Len > KV_MAX_KEY_WIDTH + 1)
    return KV_READ_FAILED;
  AVL_TREE raw{};
  ULONG got = 0;
  if (const int rc = kv::read_index_node(handle, handle, node, &raw, &got); rc != 0) return rc;
  if (got != KV_INDEX_NODE_BYTES) return KV_READ_FAILED;
  // out is overwritten before the checks below, so its contents count only when 0 is returned.
  out.leaf = raw.Leaf;
  out.parent = raw.Parent;
  out.lchild = raw.LChild;
  out.rchild = raw.RChild;
  out.used = raw.Used;
  out.offset = raw.Offset;
  out.key_len = header.Key_Len;
  std::memcpy(out.entries.data(), raw.buffer, KV_NODE_ENTRY_BYTES);
  // Only a leaf whose entries fit its node is used.
  if (out.leaf != 0 || out.used * kv::entry_bytes(out.key_len) > KV_NODE_ENTRY_BYTES) return KV_READ_FAILED;
  // A link of 0 passes, yet node 0 is refused above, so test a link before following it.
  if (out.rchild < 0 || out.rchild > header.End_Node || out.lchild < 0 || out.lchild > header.End_Node)
    return KV_READ_FAILED;
  return 0;
}

}  // namespace korvane::entry
