// Deletion: merging, shortening, the free list and internal key copies.
#include <set>

#include "index_fixture.h"
#include "raw_file.h"

namespace {

using namespace kvtest;

class Deletion : public IndexTest {
 protected:
  std::vector<unsigned char> bytes() { return file_bytes(host("T.IDX")); }

  // Keys held by internal nodes reached from the root.
  std::set<std::string> internal_keys(unsigned width) {
    const auto b = bytes();
    std::set<std::string> out;
    std::vector<long> todo{word(b, kRoot)};
    while (!todo.empty()) {
      const long n = todo.back();
      todo.pop_back();
      if (n == 0 || word(b, node_at(n) + kLeaf) == 0) continue;
      const long used = word(b, node_at(n) + kUsed);
      todo.push_back(word(b, node_at(n) + kOffset));
      for (long j = 0; j < used; ++j) {
        const std::size_t at = node_at(n) + 24 + static_cast<std::size_t>(j) * (width + 5);
        out.emplace(b.begin() + at, b.begin() + at + width);
        todo.push_back(word(b, at + width + 1));
      }
    }
    return out;
  }
};

TEST_F(Deletion, OnlyEntryEmptiesTheIndexAndFreesItsNode) {
  create(0, "T.IDX", 10);
  ASSERT_EQ(avl_insert(0, key("K", 10), 5, 0), 0);
  ASSERT_EQ(avl_delete(0, key("K", 10), 5), 0);
  const auto b = bytes();
  EXPECT_EQ(word(b, kRoot), 0);
  EXPECT_EQ(word(b, kLJust), 0);
  EXPECT_EQ(word(b, kRJust), 0);
  EXPECT_EQ(word(b, kNxtNode), 1);
  EXPECT_EQ(locate_index(0, key("K", 10)), -2);
  // The next insertion reuses node 1 rather than growing the file.
  ASSERT_EQ(avl_insert(0, key("L", 10), 6, 0), 0);
  EXPECT_EQ(word(bytes(), kEndNode), 1);
  EXPECT_EQ(word(bytes(), kNxtNode), 0);
  EXPECT_EQ(problems(0), "");
}

TEST_F(Deletion, AbsentEntryChangesNothing) {
  create(0, "T.IDX", 10);
  for (int i = 0; i < 400; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), 10), i, 0), 0);
  const auto before = bytes();
  EXPECT_EQ(avl_delete(0, key(numbered(7), 10), 8), 0);     // key there, record not
  EXPECT_EQ(avl_delete(0, key(numbered(1000), 10), 1), 0);  // key not there
  EXPECT_EQ(bytes(), before);
}

TEST_F(Deletion, MergeThatEmptiesTheRootShortensTheTree) {
  create(0, "T.IDX", 10);
  for (int i = 0; i < 271; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), 10), i, 0), 0);
  ASSERT_EQ(word(bytes(), kRoot), 3);
  // Down to fewer than Max_Obj entries in the two leaves: they merge, and the
  // root, left without a separator, gives way to the merged leaf.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(avl_delete(0, key(numbered(i), 10), i), 0);
  const auto b = bytes();
  EXPECT_EQ(word(b, kRoot), 1);
  EXPECT_EQ(word(b, node_at(1) + kLeaf), 0);
  EXPECT_EQ(word(b, node_at(1) + kUsed), 251);
  EXPECT_EQ(word(b, node_at(1) + kParent), 0);
  EXPECT_EQ(word(b, node_at(1) + kRChild), 0);
  EXPECT_EQ(word(b, kRJust), 1);
  // Both released nodes are on the free list, and get reused first.
  EXPECT_EQ(word(b, kNxtNode), 3);
  EXPECT_EQ(word(b, node_at(3) + kParent), 2);
  EXPECT_EQ(problems(0), "");
  for (int i = 1000; i < 1100; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), 10), i, 0), 0);
  EXPECT_EQ(word(bytes(), kEndNode), 3);
  EXPECT_EQ(word(bytes(), kNxtNode), 0);
  EXPECT_EQ(problems(0), "");
}

TEST_F(Deletion, UnderfullLeafEvensOutWithAFullLeftSibling) {
  create(0, "T.IDX", 10);
  for (int i = 0; i < 271; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i), 10), i, 0), 0);
  // Fill the left leaf, then empty the right one below half.
  for (int i = 0; i < 134; ++i) ASSERT_EQ(avl_insert(0, key(numbered(i) + "x", 10), 500 + i, 0), 0);
  auto b = bytes();
  ASSERT_EQ(word(b, node_at(1) + kUsed), 270);
  const long right_used = word(b, node_at(2) + kUsed);
  const long first_right = std::stol(std::string(b.begin() + node_at(2) + 24, b.begin() + node_at(2) + 34));
  ASSERT_EQ(avl_delete(0, key(numbered(static_cast<int>(first_right)), 10), first_right), 0);
  b = bytes();
  const long total = 270 + right_used - 1;
  EXPECT_EQ(word(b, node_at(1) + kUsed), total / 2);
  EXPECT_EQ(word(b, node_at(2) + kUsed), total - total / 2);
  EXPECT_EQ(problems(0), "");
}

TEST_F(Deletion, DeletedKeyIsNeverFoundThroughAnInternalCopy) {
  // Three levels of wide keys; every key that stands as a separator anywhere,
  // also below the root, is deleted in turn.
  create(0, "T.IDX", 77);
  std::set<std::string> present;
  for (int i = 0; i < 2600; ++i) {
    const std::string k = padded(numbered(i * 7919 % 2609), 77);
    ASSERT_EQ(avl_insert(0, key(k, 77), i, 1), 0);
    present.insert(k);
  }
  ASSERT_GE(kv::idx::check_index(RDBMS[0].Handle).depth, 3);
  int deleted = 0;
  for (int round = 0; round < 80; ++round) {
    const auto copies = internal_keys(77);
    if (copies.empty()) break;
    const std::string k = *std::next(copies.begin(), static_cast<long>(copies.size()) / 2);
    const long rec = locate_index(0, key(k, 77));
    ASSERT_GE(rec, 0) << "an existing key must be found";
    ASSERT_EQ(avl_delete(0, key(k, 77), rec), 0);
    present.erase(k);
    ++deleted;
    EXPECT_EQ(locate_index(0, key(k, 77)), -2);
    EXPECT_EQ(internal_keys(77).count(k), 0u) << "internal copy of a deleted key remains";
  }
  EXPECT_GT(deleted, 60);
  for (const auto &k : present) ASSERT_GE(locate_index(0, key(k, 77)), 0);
  EXPECT_EQ(problems(0), "");
}

TEST_F(Deletion, RemovesTheEntryWithTheGivenRecordAmongEqualKeys) {
  create(0, "T.IDX", 1);
  // 700 equal keys span two leaves; delete some, the first of the second
  // leaf among them.
  for (long r = 1; r <= 700; ++r) ASSERT_EQ(avl_insert(0, key("Q", 1), r, 0), 0);
  const auto b = bytes();
  const long second = word(b, node_at(1) + kRChild);
  ASSERT_NE(second, 0);
  const long first_of_second = word(b, node_at(second) + 24 + 2);
  for (long r : {first_of_second, 700L, 1L, 350L}) ASSERT_EQ(avl_delete(0, key("Q", 1), r), 0);
  std::set<long> left;
  for (const auto &[k, r] : entries(0)) left.insert(r);
  EXPECT_EQ(left.size(), 696u);
  for (long r : {first_of_second, 700L, 1L, 350L}) EXPECT_EQ(left.count(r), 0u) << r;
  EXPECT_EQ(problems(0), "");
}

}  // namespace
