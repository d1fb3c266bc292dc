// Batches of insertions into one index (korvane/index.h: avl_begin_batch,
// avl_end_batch, avl_cancel_batch): one operation held open across many
// avl_insert calls, which join it. Its lock, its header read and every
// original byte it saves are had once for the batch.
#include <memory>

#include "index/engine.h"

namespace kv::idx {
namespace {

struct IndexBatch {
  Tree tree;
  std::unique_ptr<Operation> op;
};
// The one batch of this process.
std::unique_ptr<IndexBatch> g_index_batch;

const char *const kBegin = "avl_begin_batch() : ";

}  // namespace
}  // namespace kv::idx

using kv::idx::g_index_batch;

extern "C" int avl_begin_batch(int index) {
  if (g_index_batch) return kv::idx::fail(kv::idx::kReadFailed, kv::idx::kBegin);
  const auto tree = kv::idx::slot_tree_of_index_key(index, kv::idx::kBegin);
  if (!tree) return KV_FAILED;
  auto batch = std::make_unique<kv::idx::IndexBatch>();
  batch->tree = *tree;
  batch->op = std::make_unique<kv::idx::Operation>(batch->tree, kv::files::LockMode::exclusive, kv::idx::kBegin);
  if (!batch->op->ok()) return errcde;
  if (kv::idx::ensure_fresh_header(batch->tree, kv::idx::kBegin) != 0) return KV_FAILED;
  g_index_batch = std::move(batch);
  return errcde = 0;
}

extern "C" int avl_end_batch(void) {
  if (!g_index_batch) return 0;
  const int rc = g_index_batch->op->commit();
  g_index_batch.reset();
  return rc == 0 ? errcde = 0 : KV_FAILED;
}

extern "C" void avl_cancel_batch(void) { g_index_batch.reset(); }
