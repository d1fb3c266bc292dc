// The debug checks of the tree's invariants: where the library makes them
// (the sanitize build), a node change that would put a node out of order
// or beyond its capacity stops the program before the node is written.
#include <kv/index_node.h>

#include <cstdlib>

#include "index_fixture.h"

namespace {

using namespace kvtest;

class Invariants : public IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    if (!kv::idx::checks_index_invariants()) GTEST_SKIP() << "this build makes no invariant checks";
    create(0, "I.IDX", 10);
    for (int i = 0; i < 271; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i * 10), 10), 100 + i, 0), 0);
    // Leaves 1 (keys 0..1350) and 2 (1360..2700) under root 3.
    left_ = static_cast<AVL_TREE *>(std::calloc(1, sizeof(AVL_TREE)));
    right_ = static_cast<AVL_TREE *>(std::calloc(1, sizeof(AVL_TREE)));
    ASSERT_EQ(kv::read_index_node(RDBMS[0].Handle, RDBMS[0].Handle, 1, left_), 0);
    ASSERT_EQ(kv::read_index_node(RDBMS[0].Handle, RDBMS[0].Handle, 2, right_), 0);
  }
  void TearDown() override {
    std::free(left_);
    std::free(right_);
    IndexTest::TearDown();
  }
  AVL_TREE *left_ = nullptr;
  AVL_TREE *right_ = nullptr;
};

TEST_F(Invariants, TheEngineKeepsThemThroughSplitsMergesAndBalancing) {
  // Descending and interleaved insertions, then deletions that merge and
  // even out leaves and take levels away again: every node written passes.
  for (int i = 2000; i > 0; --i) ASSERT_EQ(avl_insert(0, key(numbered(i * 10 + 5), 10), i, 0), 0);
  for (int i = 1; i <= 2000; i += 2) ASSERT_EQ(avl_delete(0, key(numbered(i * 10 + 5), 10), i), 0);
  for (int i = 0; i < 271; ++i) ASSERT_EQ(avl_delete(0, key(numbered(i * 10), 10), 100 + i), 0);
  EXPECT_EQ(problems(0), "");
  EXPECT_EQ(entries(0).size(), 1000u);
}

TEST_F(Invariants, AMergeThatWouldPutKeysOutOfOrderStopsBeforeTheWrite) {
  // The caller's right leaf begins with a key below every key of the left.
  std::memcpy(right_->buffer, key(numbered(0), 10), 10);
  left_->Used = 100;
  right_->Used = 50;
  EXPECT_DEATH(concate_nodes(0, left_, right_, key(numbered(0), 10)),
               "index invariant violated: node 1: entry out of key order");
}

TEST_F(Invariants, AMergeThatWouldLeaveAKeyWithoutItsNulStopsBeforeTheWrite) {
  right_->buffer[10] = 'x';  // the NUL after the right leaf's first key
  left_->Used = 100;
  right_->Used = 50;
  EXPECT_DEATH(concate_nodes(0, left_, right_, key(numbered(0), 10)),
               "index invariant violated: node 1: no NUL after the key of entry");
}

}  // namespace
