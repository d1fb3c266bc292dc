// The building blocks other parts of the system call directly.
#include "index_fixture.h"
#include "raw_file.h"

namespace {

using namespace kvtest;

class Blocks : public IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    create(0, "B.IDX", 10);
    for (int i = 0; i < 271; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i * 10), 10), 100 + i, 0), 0);
    // Leaves 1 (keys 0..1350) and 2 (1360..2700) under root 3.
  }
  static unsigned char *read_root() {
    EXPECT_EQ(locate_file(0, 3, nullptr), nullptr);
    EXPECT_EQ(errcde, 0);
    return B_tree->buffer;
  }
};

TEST_F(Blocks, SearchTreeEndsOnTheFirstEqualLeafEntry) {
  long node = 3;
  unsigned char *cursor = read_root();
  EXPECT_EQ(search_tree(0, &node, key(numbered(1360), 10), &cursor), 1);
  EXPECT_EQ(node, 2);
  EXPECT_EQ(cursor, B_tree->buffer);
  EXPECT_EQ(B_tree->Leaf, 0u);
  node = 3;
  cursor = read_root();
  EXPECT_EQ(search_tree(0, &node, key(numbered(505), 10), &cursor), 0);
  EXPECT_EQ(node, 1);
  EXPECT_EQ(cursor, B_tree->buffer + 51 * 15);  // on the first greater entry
}

TEST_F(Blocks, LeafSlotOfAnInternalEntryIsPositionZeroOfTheNextLeaf) {
  long node = 3;
  unsigned char *cursor = read_root();
  unsigned slot = 99;
  EXPECT_EQ(leaf_slot(0, &node, &cursor, &slot), 100 + 135);  // the leaf's Offset
  EXPECT_EQ(slot, 0u);
  EXPECT_EQ(node, 2);
  unsigned char *in_leaf = B_tree->buffer + 3 * 15;
  EXPECT_EQ(leaf_slot(0, &node, &in_leaf, &slot), 100 + 136 + 3);
  EXPECT_EQ(slot, 4u);
}

TEST_F(Blocks, ChildPointerGivesTheSeparatorAfterTheLink) {
  AVL_TREE *parent = static_cast<AVL_TREE *>(std::calloc(1, sizeof(AVL_TREE)));
  key(numbered(0), 10);
  EXPECT_EQ(child_pointer(0, 1, 3, parent), parent->buffer);
  EXPECT_EQ(child_pointer(0, 2, 3, parent), parent->buffer + 15);
  EXPECT_EQ(child_pointer(0, 9, 3, parent), nullptr);  // not a child of node 3
  EXPECT_EQ(errcde, -2);
  EXPECT_STREQ(errfunc, "child_pointer() : ");
  std::free(parent);
}

TEST_F(Blocks, NavigationStepsAcrossLeavesBothWays) {
  ASSERT_EQ(locate_index(0, key(numbered(1340), 10)), 234);
  long node = RDBMS[0].Curr_Node;
  unsigned char *cursor = B_tree->buffer + (RDBMS[0].Curr_No - 1) * 15;
  for (int i = 135; i <= 138; ++i) EXPECT_EQ(search_next(0, &node, &cursor), 100 + i);
  EXPECT_EQ(node, 2);
  for (int i = 137; i >= 133; --i) EXPECT_EQ(search_prev(0, &node, &cursor), 100 + i);
  EXPECT_EQ(node, 1);
  // to_next from the stored cursor, as generated programs step.
  ASSERT_EQ(locate_index(0, key(numbered(1350), 10)), 235);
  EXPECT_EQ(to_next(0, 0), 236);
  EXPECT_EQ(RDBMS[0].SaveKey, 236);
  EXPECT_EQ(to_next(0, 0), 237);
  ASSERT_EQ(locate_index(0, key(numbered(2700), 10)), 370);
  EXPECT_EQ(to_next(0, 0), -2);  // nothing follows the last entry
  EXPECT_EQ(RDBMS[0].SaveKey, -2);
  // A slot outside the table fails without marking slot 0's cursor.
  RDBMS[0].SaveKey = locate_index(0, key(numbered(1350), 10));
  ASSERT_EQ(RDBMS[0].SaveKey, 235);
  EXPECT_LT(to_next(-1, 0), 0);
  EXPECT_LT(to_next(_NFILE, 0), 0);
  EXPECT_EQ(RDBMS[0].SaveKey, 235);
}

TEST_F(Blocks, BalanceAndMergeOfLeavesHeldInMemory) {
  AVL_TREE *left = static_cast<AVL_TREE *>(std::calloc(1, sizeof(AVL_TREE)));
  AVL_TREE *right = static_cast<AVL_TREE *>(std::calloc(1, sizeof(AVL_TREE)));
  auto load = [&] {
    ASSERT_NE(locate_file(0, 1, B_tree->buffer), nullptr);
    *left = *B_tree;
    ASSERT_NE(locate_file(0, 2, B_tree->buffer), nullptr);
    *right = *B_tree;
  };
  // Fill the left leaf to 236 entries, then even the two out in memory.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i * 10 + 1), 10), 1000 + i, 0), 0);
  load();
  ASSERT_EQ(left->Used, 236u);
  ASSERT_EQ(right->Used, 135u);
  EXPECT_EQ(avl_balance(0, left, right), 1092);  // the right leaf's new first entry: key 921
  EXPECT_EQ(left->Used, 185u);
  EXPECT_EQ(right->Used, 186u);
  // The caller writes the two nodes.
  HFILE h = RDBMS[0].Handle;
  ULONG at = 0;
  ASSERT_EQ(DosSetFilePtr(h, 32, FILE_BEGIN, &at), 0u);
  ASSERT_EQ(fwrite_(left, h), 0);
  ASSERT_EQ(DosSetFilePtr(h, 32 + 4096, FILE_BEGIN, &at), 0u);
  ASSERT_EQ(fwrite_(right, h), 0);
  EXPECT_EQ(problems(0), "");
  EXPECT_EQ(entries(0).size(), 371u);
  // Two short leaves (cut in memory) merged: the root gives way to the result.
  load();
  left->Used = 100;
  right->Used = 50;
  EXPECT_EQ(concate_nodes(0, left, right, key(numbered(0), 10)), 0);
  open(0, "B.IDX");
  EXPECT_EQ(Korvane[0].Root, 1);
  EXPECT_EQ(problems(0), "");
  EXPECT_EQ(entries(0).size(), 150u);
  std::free(left);
  std::free(right);
}

TEST_F(Blocks, SearchNewsTakesFreedNodesFirst) {
  key(numbered(0), 10);
  EXPECT_EQ(search_news(0), 4);
  for (int i = 0; i < 250; ++i) ASSERT_EQ(avl_delete(0, key(numbered(i * 10), 10), 100 + i), 0);
  const auto b = file_bytes(host("B.IDX"));
  ASSERT_NE(word(b, kNxtNode), 0);
  EXPECT_EQ(search_news(0), word(b, kNxtNode));
  EXPECT_EQ(Korvane[0].Nxt_Node, word(b, node_at(word(b, kNxtNode)) + kParent));
}

}  // namespace
