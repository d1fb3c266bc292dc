// Long random runs of insert, delete, search, next and previous checked
// against an in-memory model, with the invariant check along the way.
#include <map>
#include <algorithm>
#include <random>

#include "index_fixture.h"

namespace {

// Each plan drives a random mix of insertions, deletions and searches against both the index and a
// std::multimap, and any difference in result, order or record number stops the run. The plan's
// seed fixes the sequence. Searches also step to neighbouring entries, the invariant check runs
// every check_every operations, and the whole contents are compared at the end. Plans with drain
// set then delete everything and expect all nodes to be on the free list. The fields are filled by
// position in the list at the end, so their order matters.
struct RunPlan {
  const char *name;
  unsigned width;
  unsigned keyspace;  // distinct keys drawn from; small means many duplicates
  bool unique;
  int ops;
  int check_every;
  std::uint32_t seed;
  unsigned insert_share = 50;  // percent of operations that insert
  int min_depth = 1;           // levels the tree must reach
  bool drain = false;          // delete everything afterwards
};

// esize is the distance in bytes between neighbouring leaf entries: the key plus 5, so 15 for
// width 10.
struct Shape {
  std::size_t width, esize;
};

class Differential : public kvtest::IndexTest, public ::testing::WithParamInterface<RunPlan> {
 protected:
  using Model = std::multimap<std::string, long>;

  // For v = 42, width 10 gives "0000000042", width 77 gives the same ten digits followed by 67
  // times 'q', and width 1 gives 'K'. A width from 2 to 9 would need a keyspace whose numbers fit
  // in it, or the padding length would wrap around.
  std::string make_key(std::mt19937 &rng, const RunPlan &run) {
    const unsigned v = std::uniform_int_distribution<unsigned>(0, run.keyspace - 1)(rng);
    if (run.width == 1) return std::string(1, static_cast<char>('!' + v % 90));
    std::string digits = std::to_string(v);
    // Right-justified numbers, as numeric key fields store them; the
    // widest keys get a varying tail so that whole entries take part.
    std::string k = std::string(run.width > 10 ? 10 - digits.size() : run.width - digits.size(), '0') + digits;
    if (run.width > 10) k += std::string(run.width - 10, static_cast<char>('a' + v % 26));
    return k;
  }

  // Walks up to 4 steps both ways from the entry just located and compares.
  void walk_from(const Model &model, Model::const_iterator at, const Shape &s) {
    for (const bool forward : {true, false}) {
      long node = RDBMS[0].Curr_Node;
      ASSERT_GE(RDBMS[0].Curr_No, 1u);
      // The forward walk may have left another leaf in B_tree->buffer, so the located leaf is read
      // again before a cursor is set into it.
      locate_file(0, node, nullptr);
      ASSERT_EQ(errcde, 0);
      unsigned char *cursor = B_tree->buffer + (RDBMS[0].Curr_No - 1) * s.esize;
      auto it = at;
      for (int i = 0; i < 4; ++i) {
        const long rec = forward ? search_next(0, &node, &cursor) : search_prev(0, &node, &cursor);
        ASSERT_GE(rec, 0) << errfunc << errcde;
        // Past either end the engine returns 0, which cannot be mistaken for an entry because
        // record numbers start at 1 here.
        const bool at_edge = forward ? std::next(it) == model.end() : it == model.begin();
        if (at_edge) {
          ASSERT_EQ(rec, 0);
          break;
        }
        it = forward ? std::next(it) : std::prev(it);
        ASSERT_EQ(rec, it->second);
        ASSERT_EQ(std::string(reinterpret_cast<char *>(cursor), s.width), it->first);
      }
    }
  }
};

TEST_P(Differential, AgreesWithModel) {
  const RunPlan run = GetParam();
  create(0, "DIFF.IDX", run.width);
  std::mt19937 rng(run.seed);
  Model model;
  // Holds the same entries as the model, in no order, because a multimap offers no quick random
  // pick. Both must change together.
  std::vector<std::pair<std::string, long>> present;  // for picking entries to delete
  long next_record = 1;
  const Shape s{run.width, run.width + 5};
  for (int op = 0; op < run.ops; ++op) {
    // With an insert_share of 50, rolls 0-49 insert, 50-79 delete and 80-99 search. A share of 100
    // leaves only insertions.
    const unsigned roll = std::uniform_int_distribution<unsigned>(0, 99)(rng);
    if (roll < run.insert_share) {
      const std::string k = make_key(rng, run);
      // The number is used up even when a duplicate is refused, so no two entries share a record.
      const long rec = next_record++;
      const int got = avl_insert(0, key(k, run.width), rec, run.unique);
      if (run.unique && model.count(k) > 0) {
        ASSERT_EQ(got, KV_DUPLICATE_KEY) << "op " << op;
      } else {
        ASSERT_EQ(got, 0) << "op " << op << " " << errfunc << errcde;
        // The hint puts the new entry in front of its equals: records 1 and then 2 under one key
        // are kept as 2, 1. The index must show the same newest-first order, and a plain emplace
        // would reverse it.
        model.emplace_hint(model.lower_bound(k), k, rec);
        present.emplace_back(k, rec);
      }
    } else if (roll < run.insert_share + (100 - run.insert_share) * 3 / 5) {
      // Record 0 belongs to no entry, so this victim, kept when nothing is picked below, tests a
      // deletion that finds nothing and must still return 0.
      std::pair<std::string, long> victim{make_key(rng, run), 0};
      if (!present.empty() && roll % 6 != 0) {
        const std::size_t i = std::uniform_int_distribution<std::size_t>(0, present.size() - 1)(rng);
        victim = present[i];
        present[i] = present.back();
        present.pop_back();
        // Equal keys differ only by record, so the exact pair has to be found; erasing by key
        // would drop all of them.
        auto [lo, hi] = model.equal_range(victim.first);
        for (auto it = lo; it != hi; ++it)
          if (it->second == victim.second) {
            model.erase(it);
            break;
          }
      }
      ASSERT_EQ(avl_delete(0, key(victim.first, run.width), victim.second), 0)
          << "op " << op << " " << errfunc << errcde;
    } else {
      const std::string k = roll % 3 != 0 && !present.empty()
                                ? present[std::uniform_int_distribution<std::size_t>(0, present.size() - 1)(rng)].first
                                : make_key(rng, run);
      const long rec = locate_index(0, key(k, run.width));
      // Among duplicates the search must land on the first one, which is what lower_bound gives.
      const auto it = model.lower_bound(k);
      if (it == model.end() || it->first != k) {
        ASSERT_EQ(rec, -2) << "op " << op << " key " << k;
      } else {
        ASSERT_EQ(rec, it->second) << "op " << op << " key " << k;
        walk_from(model, it, s);
      }
    }
    if ((op + 1) % run.check_every == 0) {
      ASSERT_EQ(problems(0), "") << "after op " << op;
    }
  }
  ASSERT_EQ(problems(0), "");
  EXPECT_GE(kv::idx::check_index(RDBMS[0].Handle).depth, run.min_depth);
  const auto stored = entries(0);
  ASSERT_EQ(stored.size(), model.size());
  std::size_t i = 0;
  for (const auto &[k, r] : model) {
    ASSERT_EQ(stored[i].first, k);
    ASSERT_EQ(stored[i].second, r);
    ++i;
  }
  if (!run.drain) return;
  // Emptying the index shortens the tree level by level and frees every node.
  std::shuffle(present.begin(), present.end(), rng);
  // The order was shuffled, so leaves shrink all over the tree rather than from one end.
  for (std::size_t j = 0; j < present.size(); ++j) {
    ASSERT_EQ(avl_delete(0, key(present[j].first, run.width), present[j].second), 0) << errfunc << errcde;
    if ((j + 1) % static_cast<std::size_t>(run.check_every) == 0) {
      ASSERT_EQ(problems(0), "") << "after drain step " << j;
    }
  }
  const auto report = kv::idx::check_index(RDBMS[0].Handle);
  EXPECT_TRUE(report.sound());
  EXPECT_EQ(report.header.Root, 0);
  // Each node ever allocated must be on the free list; a smaller number would mean that a node was
  // lost.
  EXPECT_EQ(report.free_nodes, report.header.End_Node);
  EXPECT_EQ(report.header.L_Justified, 0);
  EXPECT_EQ(report.header.R_Justified, 0);
}

// w77_deep only inserts: at most 4072 / 82 - 1 = 48 entries fit in a node, so 120000 of them build
// the four levels it asks for. The names become test name suffixes and must stay unique, without
// blanks.
INSTANTIATE_TEST_SUITE_P(Runs, Differential,
                         ::testing::Values(RunPlan{"w1_dups_short", 1, 60, false, 1500, 1, 1},
                                           RunPlan{"w1_dups_long", 1, 90, false, 12000, 500, 2},
                                           RunPlan{"w10_unique_short", 10, 400, true, 1500, 1, 3},
                                           RunPlan{"w10_dups_long", 10, 3000, false, 15000, 1000, 4},
                                           RunPlan{"w10_unique_long", 10, 100000, true, 15000, 1000, 5},
                                           RunPlan{"w77_dups_short", 77, 300, false, 1500, 1, 6},
                                           RunPlan{"w77_unique_long", 77, 1000000, true, 12000, 1000, 7},
                                           RunPlan{"w77_dups_long", 77, 2000, false, 12000, 1000, 8, 50, 3, true},
                                           RunPlan{"w77_deep", 77, 1000000, false, 120000, 40000, 9, 100, 4, true},
                                           RunPlan{"w10_drain", 10, 5000, false, 20000, 2000, 10, 70, 2, true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
