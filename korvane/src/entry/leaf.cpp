#include "entry/leaf.h"

#include <cstring>

namespace korvane::entry {
namespace {

constexpr long kHeaderBytes = KV_INDEX_HEADER_BYTES;
constexpr long kNodeBytes = KV_INDEX_NODE_BYTES;
constexpr long kHeadWords = kNodeBytes - KV_NODE_ENTRY_BYTES;

long word(const unsigned char *p) {
  const unsigned long v = static_cast<unsigned long>(p[0]) | static_cast<unsigned long>(p[1]) << 8 |
                          static_cast<unsigned long>(p[2]) << 16 | static_cast<unsigned long>(p[3]) << 24;
  return static_cast<long>(static_cast<int>(static_cast<unsigned>(v)));
}

}  // namespace

long Leaf::record(unsigned long k) const { return word(entries.data() + (k - 1) * entry_size() + key_len); }

std::string Leaf::key(unsigned long k) const {
  const char *at = reinterpret_cast<const char *>(entries.data() + (k - 1) * entry_size());
  return std::string(at, strnlen(at, key_len));
}

int read_leaf(HFILE handle, const INDEX &header, long node, Leaf &out) {
  if (node < 1 || node > header.End_Node || header.Key_Len < 2 || header.Key_Len > KV_MAX_KEY_WIDTH + 1) return -2;
  const long offset = kHeaderBytes + (node - 1) * kNodeBytes;
  ULONG at = 0;
  if (DosSetFilePtr(handle, offset, FILE_BEGIN, &at) != NO_ERROR) return -1;
  if (lock(handle, offset, kNodeBytes) != NO_ERROR) return -8;
  std::array<unsigned char, kNodeBytes> raw{};
  ULONG got = 0;
  const bool read = DosRead(handle, raw.data(), kNodeBytes, &got) == NO_ERROR && got == kNodeBytes;
  const bool placed = DosSetFilePtr(handle, offset, FILE_BEGIN, &at) == NO_ERROR;
  if (unlock(handle, offset, kNodeBytes) != NO_ERROR) return -9;
  if (!read) return -2;
  if (!placed) return -1;
  out.leaf = static_cast<unsigned long>(word(raw.data()));
  out.parent = word(raw.data() + 4);
  out.lchild = word(raw.data() + 8);
  out.rchild = word(raw.data() + 12);
  out.used = static_cast<unsigned long>(word(raw.data() + 16));
  out.offset = word(raw.data() + 20);
  out.key_len = header.Key_Len;
  std::memcpy(out.entries.data(), raw.data() + kHeadWords, KV_NODE_ENTRY_BYTES);
  // Only a leaf whose entries fit its node is used.
  if (out.leaf != 0 || out.used * out.entry_size() > KV_NODE_ENTRY_BYTES) return -2;
  if (out.rchild < 0 || out.rchild > header.End_Node || out.lchild < 0 || out.lchild > header.End_Node) return -2;
  return 0;
}

}  // namespace korvane::entry
