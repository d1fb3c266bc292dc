// The node buffers: B_tree and the work buffers of insertion, balancing and
// deletion, allocated once, zero-filled, and kept for the life of the
// program, so that memory stays the same whatever the size of an index.
#include <cstdlib>

#include "index/engine.h"

namespace kv::idx {
namespace {

WorkBuffers g_work;

bool allocate(AVL_TREE *&slot) {
  if (slot == nullptr) slot = static_cast<AVL_TREE *>(std::calloc(1, sizeof(AVL_TREE)));
  return slot != nullptr;
}

}  // namespace

WorkBuffers *work_buffers(const char *routine) {
  if (allocate(B_tree) && allocate(g_work.sibling) && allocate(g_work.other) && allocate(g_work.fresh) &&
      allocate(g_work.parent) && allocate(g_work.spare))
    return &g_work;
  fail(kNoMemory, routine);
  return nullptr;
}

}  // namespace kv::idx

extern "C" int init_tree_buffers(void) {
  return kv::idx::work_buffers(kv::idx::who::init_tree) != nullptr ? 0 : kv::idx::kNoMemory;
}
