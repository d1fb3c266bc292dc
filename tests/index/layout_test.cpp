// Byte layout of index files and the shape changes of insertion.
#include "index_fixture.h"
#include "raw_file.h"

namespace {

using namespace kvtest;

class Layout : public IndexTest {
 protected:
  void insert_range(int from, int to, unsigned width = 10) {
    for (int i = from; i < to; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), width), 1000 + i, 1), 0) << errfunc;
  }
  std::vector<unsigned char> bytes() { return file_bytes(host("T.IDX")); }
};

TEST_F(Layout, NewFileHoldsOnlyTheHeader) {
  create(0, "T.IDX", 10);
  const auto b = bytes();
  ASSERT_EQ(b.size(), 32u);
  EXPECT_EQ(word(b, kKeyLen), 11);
  EXPECT_EQ(word(b, kMaxObj), 270);
  for (std::size_t w : {0, 4, 16, 20, 24, 28}) EXPECT_EQ(word(b, w), 0) << w;
}

TEST_F(Layout, FirstKeyMakesNodeOneAtOffset32) {
  create(0, "T.IDX", 10);
  ASSERT_EQ(avl_insert(0, key("ABCDEFGHIJ", 10), 0x01020304, 0), 0);
  const auto b = bytes();
  ASSERT_EQ(b.size(), 32u + 4096u);
  EXPECT_EQ(word(b, kRoot), 1);
  EXPECT_EQ(word(b, kEndNode), 1);
  EXPECT_EQ(word(b, kLJust), 1);
  EXPECT_EQ(word(b, kRJust), 1);
  const std::size_t n = node_at(1);
  EXPECT_EQ(n, 32u);
  for (std::size_t w : {kLeaf, kParent, kLChild, kRChild, kOffset}) EXPECT_EQ(word(b, n + w), 0) << w;
  EXPECT_EQ(word(b, n + kUsed), 1);
  EXPECT_EQ(std::string(b.begin() + n + 24, b.begin() + n + 34), "ABCDEFGHIJ");
  EXPECT_EQ(b[n + 34], 0);
  // The record number: 4 unaligned little-endian bytes after the NUL.
  EXPECT_EQ(b[n + 35], 0x04);
  EXPECT_EQ(b[n + 38], 0x01);
  for (std::size_t i = n + 39; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << "byte " << i;
  EXPECT_EQ(RDBMS[0].Curr_Node, 1);
  EXPECT_EQ(RDBMS[0].Curr_No, 1u);
}

TEST_F(Layout, OverflowOfTheOnlyLeafSplitsIt) {
  create(0, "T.IDX", 10);
  insert_range(0, 270);
  EXPECT_EQ(word(bytes(), kEndNode), 1);
  insert_range(270, 271);  // Max_Obj + 1
  const auto b = bytes();
  EXPECT_EQ(word(b, kEndNode), 3);
  EXPECT_EQ(word(b, kRoot), 3);
  EXPECT_EQ(word(b, kLJust), 1);
  EXPECT_EQ(word(b, kRJust), 2);
  const std::size_t left = node_at(1), right = node_at(2), root = node_at(3);
  EXPECT_EQ(right, 4128u);
  EXPECT_EQ(word(b, left + kUsed), 136);  // (Max_Obj + 2) / 2
  EXPECT_EQ(word(b, right + kUsed), 135);
  EXPECT_EQ(word(b, left + kRChild), 2);
  EXPECT_EQ(word(b, right + kLChild), 1);
  EXPECT_EQ(word(b, left + kParent), 3);
  EXPECT_EQ(word(b, right + kParent), 3);
  EXPECT_EQ(word(b, right + kOffset), 1000 + 135);  // record of the last entry left behind
  EXPECT_EQ(word(b, root + kLeaf), 1);
  EXPECT_EQ(word(b, root + kUsed), 1);
  EXPECT_EQ(word(b, root + kOffset), 1);
  EXPECT_EQ(std::string(b.begin() + root + 24, b.begin() + root + 34), numbered(136));
  EXPECT_EQ(word(b, root + 24 + 11), 2);
  EXPECT_EQ(problems(0), "");
}

TEST_F(Layout, FullLeafGivesEntriesToItsLeftSiblingInsteadOfSplitting) {
  create(0, "T.IDX", 10);
  insert_range(0, 271);          // leaves of 136 and 135 under one root
  insert_range(271, 271 + 136);  // the right leaf overflows
  const auto b = bytes();
  EXPECT_EQ(word(b, kEndNode), 3);  // no new node
  const long total = 271 + 136;
  EXPECT_EQ(word(b, node_at(1) + kUsed), total / 2);
  EXPECT_EQ(word(b, node_at(2) + kUsed), total - total / 2);
  // The separator is the right leaf's new first key.
  EXPECT_EQ(std::string(b.begin() + node_at(3) + 24, b.begin() + node_at(3) + 34), numbered(total / 2));
  EXPECT_EQ(std::string(b.begin() + node_at(2) + 24, b.begin() + node_at(2) + 34), numbered(total / 2));
  EXPECT_EQ(word(b, node_at(2) + kOffset), 1000 + total / 2 - 1);
  EXPECT_EQ(problems(0), "");
}

TEST_F(Layout, SiblingUnderAnotherParentIsNeverUsed) {
  // Wide keys give a three-level tree quickly; then a leaf that is the first
  // child of its parent overflows while its left neighbour (under the other
  // parent) has room: the leaf must split or use its right sibling.
  create(0, "T.IDX", 77);
  int next = 0;
  auto add = [&](int i) { ASSERT_EQ(avl_insert(0, key(numbered(i), 77), i, 1), 0) << errfunc; };
  while (kv::idx::check_index(RDBMS[0].Handle).depth < 3) add(next++ * 10);
  // Find a leaf that starts a parent other than the first one.
  const auto b = bytes();
  const long root = word(b, kRoot);
  const long second_parent = word(b, node_at(root) + 24 + 78);  // child of the root's first entry
  const long first_leaf = word(b, node_at(second_parent) + kOffset);
  const long neighbour = word(b, node_at(first_leaf) + kLChild);
  ASSERT_NE(neighbour, 0);
  ASSERT_NE(word(b, node_at(neighbour) + kParent), second_parent);
  // Remove entries from the neighbour so that it has room, then fill the leaf.
  const long before_used = word(b, node_at(neighbour) + kUsed);
  ASSERT_GT(before_used, 30);
  for (long j = before_used - 3; j < before_used; ++j) {
    const std::size_t at = node_at(neighbour) + 24 + static_cast<std::size_t>(j) * 82;
    const std::string k(b.begin() + at, b.begin() + at + 77);
    ASSERT_EQ(avl_delete(0, key(k, 77), word(b, at + 78)), 0);
  }
  const std::string first_key(b.begin() + node_at(first_leaf) + 24, b.begin() + node_at(first_leaf) + 34);
  const int base = std::stoi(first_key);
  for (int i = 1; word(bytes(), node_at(first_leaf) + kUsed) < 48; ++i) add(base + i);
  const long neighbour_used = word(bytes(), node_at(neighbour) + kUsed);
  ASSERT_LT(neighbour_used, 48);
  add(base + 9);  // overflows the full leaf
  const auto after = bytes();
  EXPECT_EQ(word(after, node_at(neighbour) + kUsed), neighbour_used) << "entries went to another parent's child";
  EXPECT_EQ(problems(0), "");
}

TEST_F(Layout, UniqueFlagRefusesAnExistingKeyAndChangesNothing) {
  create(0, "T.IDX", 10);
  insert_range(0, 300);
  const auto before = bytes();
  EXPECT_EQ(avl_insert(0, key(numbered(136), 10), 77, 1), KV_DUPLICATE_KEY);
  EXPECT_EQ(errcde, KV_DUPLICATE_KEY);
  EXPECT_EQ(bytes(), before);
}

TEST_F(Layout, DuplicateGoesInFrontOfTheFirstEqualEntry) {
  create(0, "T.IDX", 10);
  insert_range(0, 300);
  // 136 is the first key of the right leaf and the root's separator.
  for (long rec : {1, 2, 3}) ASSERT_EQ(avl_insert(0, key(numbered(136), 10), rec, 0), 0);
  EXPECT_EQ(locate_index(0, key(numbered(136), 10)), 3);
  std::vector<long> order;
  for (const auto &[k, r] : entries(0))
    if (k == numbered(136)) order.push_back(r);
  EXPECT_EQ(order, (std::vector<long>{3, 2, 1, 1136}));
  EXPECT_EQ(problems(0), "");
}

TEST_F(Layout, SearchEdges) {
  create(0, "T.IDX", 10);
  RDBMS[0].Curr_Node = 7;
  RDBMS[0].Curr_No = 5;
  EXPECT_EQ(locate_index(0, key("anything", 10)), -2);  // empty: nothing read, cursor kept
  EXPECT_EQ(RDBMS[0].Curr_Node, 7);
  EXPECT_EQ(RDBMS[0].Curr_No, 5u);
  insert_range(0, 600);
  EXPECT_EQ(locate_index(0, key("9999999999", 10)), -2);  // above every key
  EXPECT_EQ(RDBMS[0].Curr_Node, 0);
  EXPECT_EQ(RDBMS[0].Curr_No, 0u);
  EXPECT_EQ(locate_index(0, key(" ", 10)), -2);  // below every key
  EXPECT_EQ(RDBMS[0].Curr_Node, Korvane[0].L_Justified);
  EXPECT_EQ(RDBMS[0].Curr_No, 1u);
  for (int i : {0, 135, 136, 137, 271, 599}) EXPECT_EQ(locate_index(0, key(numbered(i), 10)), 1000 + i) << i;
}

TEST_F(Layout, NodeReadPastTheEndSucceedsAndKeepsTheBuffer) {
  create(0, "T.IDX", 10);
  ASSERT_EQ(avl_insert(0, key("K", 10), 1, 0), 0);
  AVL_TREE *node = static_cast<AVL_TREE *>(std::calloc(1, sizeof(AVL_TREE)));
  node->Used = 77;
  node->buffer[0] = 'Z';
  ULONG at = 0;
  ASSERT_EQ(DosSetFilePtr(RDBMS[0].Handle, 32 + 4096, FILE_BEGIN, &at), 0u);
  EXPECT_EQ(fread_(node, RDBMS[0].Handle), 0);
  EXPECT_EQ(node->Used, 77u);
  EXPECT_EQ(node->buffer[0], 'Z');
  ASSERT_EQ(DosSetFilePtr(RDBMS[0].Handle, 32, FILE_BEGIN, &at), 0u);
  EXPECT_EQ(fread_(node, RDBMS[0].Handle), 0);
  EXPECT_EQ(node->Used, 1u);
  EXPECT_EQ(node->buffer[0], 'K');
  std::free(node);
}

TEST_F(Layout, BytesAbove127SortAfterLetters) {
  create(0, "T.IDX", 3);
  ASSERT_EQ(avl_insert(0, key("ab\xE9", 3), 1, 1), 0);
  ASSERT_EQ(avl_insert(0, key("abz", 3), 2, 1), 0);
  ASSERT_EQ(avl_insert(0, key("ab0", 3), 3, 1), 0);
  const auto all = entries(0);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].second, 3);
  EXPECT_EQ(all[1].second, 2);
  EXPECT_EQ(all[2].second, 1);
}

}  // namespace
