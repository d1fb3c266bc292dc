// Node and header transfers. A node is one 4096-byte transfer decoded field
// by field; the header one 32-byte transfer.
//
//   node:   0 Leaf  4 Parent  8 LChild  12 RChild  16 Used  20 Offset
//           24..4095 entries
//   header: 0 locked  4 Root  8 Key_Len  12 Max_Obj  16 Nxt_Node
//           20 End_Node  24 L_Justified  28 R_Justified
#include <kv/host_files.h>
#include <sys/stat.h>

#include <array>

#include "index/engine.h"
#include "index/invariants.h"
#include "index/node_map.h"
#include "index/path.h"
#include "kv/index_node.h"
#include "kv/le32.h"
#include "kv/transfer.h"
#include "shared_state/shared_state.h"

namespace kv::idx {
namespace {

using Raw = std::array<unsigned char, kNodeBytes>;

// Decodes the fields that the transfer of `got` bytes delivered completely.
// The node's words from the first got bytes of its head.
void decode_head(const unsigned char *raw, std::size_t got, AVL_TREE *n) {
  if (got >= 4) n->Leaf = static_cast<unsigned>(kv::get_le32(raw));
  if (got >= 8) n->Parent = get32(raw + 4);
  if (got >= 12) n->LChild = get32(raw + 8);
  if (got >= 16) n->RChild = get32(raw + 12);
  if (got >= 20) n->Used = static_cast<unsigned>(kv::get_le32(raw + 16));
  if (got >= 24) n->Offset = get32(raw + 20);
}

void decode_node(const unsigned char *raw, std::size_t got, AVL_TREE *n) {
  decode_head(raw, got, n);
  if (got > static_cast<std::size_t>(kHeadBytes)) std::memcpy(n->buffer, raw + kHeadBytes, got - kHeadBytes);
}

void encode_node(const AVL_TREE *n, unsigned char *raw) {
  put32(raw, static_cast<long>(n->Leaf));
  put32(raw + 4, n->Parent);
  put32(raw + 8, n->LChild);
  put32(raw + 12, n->RChild);
  put32(raw + 16, static_cast<long>(n->Used));
  put32(raw + 20, n->Offset);
  std::memcpy(raw + kHeadBytes, n->buffer, kEntryArea);
}

void decode_header(const unsigned char *raw, INDEX *h) {
  h->locked = static_cast<HFILE>(kv::get_le32(raw));
  h->Root = get32(raw + 4);
  h->Key_Len = static_cast<unsigned>(kv::get_le32(raw + 8));
  h->Max_Obj = static_cast<unsigned>(kv::get_le32(raw + 12));
  h->Nxt_Node = get32(raw + 16);
  h->End_Node = get32(raw + 20);
  h->L_Justified = get32(raw + 24);
  h->R_Justified = get32(raw + 28);
}

void encode_header(const INDEX *h, unsigned char *raw) {
  put32(raw, static_cast<long>(h->locked));
  put32(raw + 4, h->Root);
  put32(raw + 8, static_cast<long>(h->Key_Len));
  put32(raw + 12, static_cast<long>(h->Max_Obj));
  put32(raw + 16, h->Nxt_Node);
  put32(raw + 20, h->End_Node);
  put32(raw + 24, h->L_Justified);
  put32(raw + 28, h->R_Justified);
}

// The codes of node and header transfers; a failed transfer is `transfer`.
constexpr TransferCodes codes_for(int transfer) {
  return TransferCodes{kSeekFailed, kLockFailed, transfer, kSeekFailed, kUnlockFailed};
}
constexpr TransferCodes kNodeRead = codes_for(kReadFailed);
constexpr TransferCodes kNodeWrite = codes_for(kWriteFailed);

// May deliver fewer bytes than asked (at the end of the file): got tells,
// and the callers check it.
int read_upto(const LockedRange &range, unsigned char *buf, ULONG n, ULONG *got) {
  const TransferResult r = locked_read(range, buf, n);
  *got = r.got;
  return transfer_code(r, kNodeRead);
}

// The header under its lock: 0, -1, -8, -2, -9.
int read_header(HFILE handle, INDEX *header) {
  unsigned char raw[kHeaderBytes] = {};
  ULONG got = 0;
  const int code = read_upto(kv::range_of(handle, 0, kHeaderBytes), raw, kHeaderBytes, &got);
  if (code != 0) return code;
  if (got != static_cast<ULONG>(kHeaderBytes)) return kReadFailed;
  decode_header(raw, header);
  return 0;
}

}  // namespace

int read_node(const Tree &t, long n, AVL_TREE *dst, const char *routine) {
  // A number beyond the cached End_Node may be a node another program added.
  if (n > t.hdr->End_Node && !header_is_fresh(t) && ensure_fresh_header(t, routine) != 0) return KV_FAILED;
  if (!node_in_range(t, n)) return fail(kReadFailed, routine);
  ULONG got = 0;
  int code = 0;
  if (optimistic_reads(t.locker) != nullptr) {
    // A look-up without a lock only searches the node, so the entries in
    // use are all it copies: a third less to bring in from the file at the
    // usual fill, and nothing of it is ever written back (an insertion or
    // deletion reads its nodes again, whole, under its lock). The node must
    // still lie whole within the file, as a locked read requires.
    // One look at the node where it lies, copying its words and the
    // entries in use.
    if (copy_in_place(t, n, dst, routine) != 0) return KV_FAILED;
  } else if (in_operation(t.locker)) {
    // Every writer holds the exclusive operation lock, so while an operation
    // lock is held no node can change: the node lock would guard nothing.
    // The entries go straight into the node; a failed read may leave part
    // of them there.
    std::array<unsigned char, kHeadBytes> head;
    code = read_in_operation(t, node_offset(n), kv::dos::SplitCopy{head.data(), head.size(), dst->buffer}, kNodeBytes,
                             &got);
    if (code != 0) return fail(code, routine);
    if (got != static_cast<ULONG>(kNodeBytes)) return fail(kReadFailed, routine);
    decode_head(head.data(), head.size(), dst);
  } else {
    Raw raw;
    code = read_upto(LockedRange{t.file, t.locker, static_cast<unsigned long>(node_offset(n)), kNodeBytes}, raw.data(),
                     kNodeBytes, &got);
    if (code != 0) return fail(code, routine);
    // A node cut short by the end of the file, or one whose words cannot be
    // right, is a damaged index.
    if (got != static_cast<ULONG>(kNodeBytes)) return fail(kReadFailed, routine);
    decode_node(raw.data(), got, dst);
  }
  if (dst->Leaf > 1 || dst->Used > t.shape.cap) return fail(kReadFailed, routine);
  note_node_read(t, n, dst);
  return 0;
}

int write_node(const Tree &t, long n, const AVL_TREE *src, const char *routine) {
  if (!node_in_range(t, n)) return fail(kWriteFailed, routine);
  assert_node_sound(t, n, src);
  // Look-ups by node stay away from it until the change of the file ends.
  shared::node_changing(t.file, n);
  Raw raw;
  encode_node(src, raw.data());
  const LockedRange range{t.file, t.locker, static_cast<unsigned long>(node_offset(n)), kNodeBytes};
  const int code = transfer_code(locked_write(range, raw.data(), kNodeBytes), kNodeWrite);
  return code == 0 ? 0 : fail(code, routine);
}

int refresh_header(const Tree &t, const char *routine) {
  INDEX h{};
  int code = 0;
  if (in_operation(t.locker)) {
    // As for nodes: no writer can change the header under the operation lock.
    unsigned char raw[kHeaderBytes];
    ULONG got = 0;
    code = read_in_operation(t, 0, raw, kHeaderBytes, &got);
    if (code == 0 && got != static_cast<ULONG>(kHeaderBytes)) code = kReadFailed;
    if (code == 0) decode_header(raw, &h);
  } else {
    code = read_header(t.file, &h);
  }
  if (code != 0) return fail(code, routine);
  if (!header_sane(h, t.file)) return fail(kReadFailed, routine);
  h.locked = t.hdr->locked;
  *t.hdr = h;
  note_header_read(t);
  return 0;
}

int store_header(const Tree &t, const char *routine) {
  assert_header_sound(t);
  shared::node_changing(t.file, 0);
  const int code = write_index_header(t.file, t.hdr);
  return code == 0 ? 0 : fail(code, routine);
}

namespace {

// The nodes files of a 32-bit program hold at most: a header naming no more
// needs no look at the file's size.
constexpr long kSmallFileNodes = (KV_OPERATION_LOCK_OFFSET - kHeaderBytes) / kNodeBytes;

// Index files found to hold End_Node nodes, by handle, so that a file is
// asked its size once each time it grew beyond what was seen.
struct KnownSize {
  HFILE file = 0;
  long nodes = 0;
};
std::array<KnownSize, 24> g_known{};

}  // namespace

bool nodes_in_file(HFILE file, long end_node) {
  if (end_node <= kSmallFileNodes) return true;
  for (const KnownSize &k : g_known)
    if (k.file == file && end_node <= k.nodes) return true;
  struct stat st {};
  const int fd = kv::dos::handle_descriptor(file);
  if (fd < 0 || ::fstat(fd, &st) != 0) return false;
  const long nodes = (static_cast<long>(st.st_size) - kHeaderBytes) / kNodeBytes;
  if (end_node > nodes) return false;
  KnownSize *slot = &g_known[0];
  for (KnownSize &k : g_known) {
    if (k.file == file) {
      slot = &k;
      break;
    }
    if (k.nodes < slot->nodes) slot = &k;
  }
  *slot = KnownSize{file, nodes};
  return true;
}

bool header_sane(const INDEX &h, HFILE file) {
  const auto in_tree = [&](long n) { return n >= 0 && n <= h.End_Node; };
  return h.End_Node >= 0 && h.End_Node <= kMaxNodes && in_tree(h.Root) && in_tree(h.Nxt_Node) &&
         in_tree(h.L_Justified) && in_tree(h.R_Justified) && nodes_in_file(file, h.End_Node);
}

bool same_header(const INDEX &a, const INDEX &b) {
  return a.Root == b.Root && a.Key_Len == b.Key_Len && a.Max_Obj == b.Max_Obj && a.Nxt_Node == b.Nxt_Node &&
         a.End_Node == b.End_Node && a.L_Justified == b.L_Justified && a.R_Justified == b.R_Justified;
}

}  // namespace kv::idx

using namespace kv::idx;

extern "C" int fread_(AVL_TREE *avl_tree, HFILE fd) {
  if (avl_tree == nullptr) return KV_FAILED;
  Raw raw;
  ULONG got = 0;
  if (DosRead(fd, raw.data(), kNodeBytes, &got) != NO_ERROR) return KV_FAILED;
  // A short read at the end of the file is a success that leaves the rest
  // of the node as it was.
  decode_node(raw.data(), got, avl_tree);
  return 0;
}

extern "C" int fwrite_(AVL_TREE *avl_tree, HFILE fd) {
  if (avl_tree == nullptr) return KV_FAILED;
  Raw raw;
  encode_node(avl_tree, raw.data());
  ULONG done = 0;
  return DosWrite(fd, raw.data(), kNodeBytes, &done) == NO_ERROR && done == kNodeBytes ? 0 : KV_FAILED;
}

extern "C" int read_index_header(HFILE handle, INDEX *header) {
  if (header == nullptr) return kReadFailed;
  note_opened(handle);
  return read_header(handle, header);
}

extern "C" int write_index_header(HFILE handle, const INDEX *header) {
  if (header == nullptr) return kWriteFailed;
  unsigned char raw[kHeaderBytes];
  encode_header(header, raw);
  return transfer_code(kv::locked_write(kv::range_of(handle, 0, kHeaderBytes), raw, kHeaderBytes), kNodeWrite);
}

int kv::read_index_node(HFILE file, HFILE locker, long n, AVL_TREE *node, ULONG *got) {
  if (got != nullptr) *got = 0;
  if (node == nullptr || n < 1 || n > kMaxNodes) return kSeekFailed;
  Raw raw;
  ULONG came = 0;
  const int code = read_upto(LockedRange{file, locker, static_cast<unsigned long>(node_offset(n)), kNodeBytes},
                             raw.data(), kNodeBytes, &came);
  if (code != 0) return code;
  decode_node(raw.data(), came, node);
  if (got != nullptr) *got = came;
  return 0;
}
