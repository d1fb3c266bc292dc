// The node buffers: B_tree and the work buffers of insertion, balancing and
// deletion, allocated once, zero-filled, and kept for the life of the
// program, so that memory stays the same whatever the size of an index.
#include <cstdlib>

#include "index/engine.h"

namespace kv::idx {
namespace {

WorkBuffers g_work;

// The listing a generated program runs over B_tree reads the record number
// behind the entry after the last one, and at each page one entry further:
// B_tree has room behind its node for a few of the widest entries
// (77 characters, the NUL and the record number), zero-filled.
constexpr std::size_t kListingSlack = 4 * 82;

bool allocate(AVL_TREE *&slot, std::size_t slack = 0) {
  if (slot == nullptr) slot = static_cast<AVL_TREE *>(std::calloc(1, sizeof(AVL_TREE) + slack));
  return slot != nullptr;
}

}  // namespace

WorkBuffers *work_buffers(const char *routine) {
  if (allocate(B_tree, kListingSlack) && allocate(g_work.sibling) && allocate(g_work.other) && allocate(g_work.fresh) &&
      allocate(g_work.parent) && allocate(g_work.spare))
    return &g_work;
  fail(kNoMemory, routine);
  return nullptr;
}

}  // namespace kv::idx

extern "C" int init_tree_buffers(void) {
  return kv::idx::work_buffers(kv::idx::who::init_tree) != nullptr ? 0 : kv::idx::kNoMemory;
}
