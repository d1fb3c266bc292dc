// Damaged index files: every routine fails like a failed read (or goes on
// with what it can read), never crashes, overruns or loops.
#include <random>

#include "index_fixture.h"
#include "raw_file.h"

namespace {

using namespace kvtest;

// A valid index is built once per test, bytes of its saved image are overwritten, and the result
// is put back as D.IDX and reopened, so the engine meets the damage through its normal open path.
// The directed tests change one link, count or header word and expect an exact error code or a
// walk that ends. The random test only needs the process to survive, so exercise() discards what
// the routines return. Each round damages a fresh copy of the image, so damage never adds up
// between rounds.
class Damage : public IndexTest {
 protected:
  // Builds an index of n keys of width and keeps its bytes.
  std::vector<unsigned char> build(unsigned width, int n) {
    create(0, "D.IDX", width);
    // For the sizes used here n shares no factor with 37, so i * 37 % n reaches each number from 0
    // to n-1 once, out of order. Key 0 gets record 0.
    for (int i = 0; i < n; ++i) EXPECT_EQ(avl_insert(0, key(numbered(i * 37 % n), width), i, 0), 0);
    return file_bytes(host("D.IDX"));
  }

  // The reopening matters: it resets the slot's cursor and rereads the header, which would
  // otherwise still describe the previous file.
  void install(const std::vector<unsigned char> &bytes) {
    put_file_bytes(host("D.IDX"), bytes);
    open(0, "D.IDX");
  }

  // Every routine on the damaged file; each may fail, none may crash or hang.
  void exercise(unsigned width, int n, std::mt19937 &rng) {
    // The upper bound n is included although the build stops at n-1, so a draw can also ask for a
    // key that was not inserted.
    auto any_key = [&] { return key(numbered(std::uniform_int_distribution<int>(0, n)(rng)), width); };
    for (int i = 0; i < 3; ++i) {
      const long rec = locate_index(0, any_key());
      // Curr_No counts from 1; with 0 the cursor computed below would point before the buffer.
      if (rec >= 0 && RDBMS[0].Curr_No >= 1) {
        long node = RDBMS[0].Curr_Node;
        unsigned char *cursor = B_tree->buffer + (RDBMS[0].Curr_No - 1) * (width + 5);
        // The limit of 300 steps keeps a ring of sibling links from holding the test here. The
        // backward walk starts wherever the forward one stopped.
        for (int s = 0; s < 300 && search_next(0, &node, &cursor) > 0; ++s) {}
        for (int s = 0; s < 300 && search_prev(0, &node, &cursor) > 0; ++s) {}
        to_next(0, 0);
      }
      avl_insert(0, any_key(), 99999, i % 2);
      avl_delete(0, any_key(), std::uniform_int_distribution<int>(0, n)(rng));
    }
    kv::idx::check_index(RDBMS[0].Handle);
    kv::idx::walk_index(RDBMS[0].Handle, [](std::string_view, long) {});
  }
};

TEST_F(Damage, KnownDamageFailsWithTheReadCode) {
  const auto good = build(10, 600);
  struct Case {
    const char *what;
    std::size_t at;
    long value;
  };
  // With width 10 a node holds 4072 / 15 - 1 = 270 entries, so 600 keys need an internal root and
  // its kOffset word is a child link. The count 271 used below is just one too many.
  const long root = word(good, kRoot);
  const Case cases[] = {
      {"count beyond capacity", node_at(root) + kUsed, 271},
      {"child beyond End_Node", node_at(root) + kOffset, 50},
      {"child 0", node_at(root) + kOffset, 0},
      {"child is the node itself (a cycle)", node_at(root) + kOffset, root},
      {"Leaf word neither 0 nor 1", node_at(root) + kLeaf, 7},
      {"Root beyond End_Node", kRoot, 9},
      {"End_Node beyond the largest file", kEndNode, 0x7FFFFFFF},
  };
  // Keys 5 and 6 sort to the far left, so each descent takes the root's first child link, the one
  // that the child cases overwrite.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto bad = good;
    // Words are stored low byte first: 271 becomes 0F 01 00 00.
    for (int b = 0; b < 4; ++b)
      bad[c.at + b] = static_cast<unsigned char>(static_cast<unsigned long>(c.value) >> (8 * b));
    install(bad);
    EXPECT_EQ(locate_index(0, key(numbered(5), 10)), -1);
    EXPECT_EQ(errcde, -2);
    EXPECT_STREQ(errfunc, "locate_index() : ");
    EXPECT_EQ(avl_insert(0, key(numbered(6), 10), 1, 0), -1);
    EXPECT_EQ(errcde, -2);
    EXPECT_EQ(avl_delete(0, key(numbered(5), 10), 5), -1);
    EXPECT_EQ(errcde, -2);
    EXPECT_FALSE(kv::idx::check_index(RDBMS[0].Handle).sound());
  }
}

TEST_F(Damage, SiblingCycleEndsTheWalk) {
  const auto good = build(10, 1200);
  auto bad = good;
  // The leftmost leaf's right sibling points back at itself.
  const long first = word(good, kLJust);
  for (int b = 0; b < 4; ++b) bad[node_at(first) + kRChild + b] = static_cast<unsigned char>(first >> (8 * b));
  install(bad);
  EXPECT_NE(kv::idx::walk_index(RDBMS[0].Handle, [](std::string_view, long) {}), 0);
  EXPECT_FALSE(kv::idx::check_index(RDBMS[0].Handle).sound());
  const long rec = locate_index(0, key(numbered(0), 10));
  ASSERT_GE(rec, 0);
  long node = RDBMS[0].Curr_Node;
  unsigned char *cursor = B_tree->buffer + (RDBMS[0].Curr_No - 1) * 15;
  // The index has only 1200 entries, so reaching 5000 steps would mean the walk is circling in the
  // first leaf.
  int steps = 0;
  while (search_next(0, &node, &cursor) > 0 && steps < 5000) ++steps;
  EXPECT_LT(steps, 5000);
}

TEST_F(Damage, FreeListIntoTheTreeIsRefused) {
  const auto good = build(10, 600);
  auto bad = good;
  const long leaf = word(good, kLJust);
  for (int b = 0; b < 4; ++b) bad[kNxtNode + b] = static_cast<unsigned char>(leaf >> (8 * b));
  install(bad);
  EXPECT_FALSE(kv::idx::check_index(RDBMS[0].Handle).sound());
  // Splits would take the live leaf as a new node; the insertion fails first.
  int failures = 0;
  // These keys are above all existing ones and crowd into the right end of the tree, which forces
  // a split, and with it a request for a new node, within 400 insertions.
  for (int i = 0; i < 400 && failures == 0; ++i)
    if (avl_insert(0, key(numbered(10000 + i), 10), i, 0) != 0) ++failures;
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(errcde, -2);
  EXPECT_STREQ(errfunc, "search_news() : ");
}

TEST_F(Damage, RandomlyFlippedBytesNeverCrash) {
  // With width 1 the ten-digit text is cut to its first character, so all 1500 keys are "0" and
  // the tree consists of duplicates.
  for (const auto &[width, n] : {std::pair{10u, 1500}, {77u, 400}, {1u, 1500}}) {
    const auto good = build(width, n);
    // The seed depends only on the width (71 for width 10), so a failing round can be repeated.
    std::mt19937 rng(width * 7 + 1);
    for (int round = 0; round < 150; ++round) {
      auto bad = good;
      const int flips = std::uniform_int_distribution<int>(1, 12)(rng);
      for (int f = 0; f < flips; ++f) {
        // Mostly the header and the head words of nodes, where damage matters.
        std::size_t at;
        // Values 2 and 3 both fall through to the last branch, so about half of the changes land
        // anywhere in the file.
        const int where = std::uniform_int_distribution<int>(0, 3)(rng);
        const long nodes = static_cast<long>((bad.size() - 32) / 4096);
        const long n_at = std::uniform_int_distribution<long>(1, nodes)(rng);
        if (where == 0) at = std::uniform_int_distribution<std::size_t>(4, 31)(rng);
        else if (where == 1) at = node_at(n_at) + std::uniform_int_distribution<std::size_t>(0, 23)(rng);
        else at = std::uniform_int_distribution<std::size_t>(0, bad.size() - 1)(rng);
        bad[at] = static_cast<unsigned char>(std::uniform_int_distribution<int>(0, 255)(rng));
      }
      // open() expects the header read to return 0 even here, so a damaged header has to load and
      // may fail only in later calls.
      install(bad);
      exercise(width, n, rng);
    }
  }
}

}  // namespace
