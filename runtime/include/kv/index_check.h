// Whole-file checks and listings of index files, for kvtool and the tests.
// The invariants: docs/formats.md#index-file.
#pragma once

#include <korvane/index.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::journal {
class ReadSteps;
}

namespace kv::idx {

struct CheckReport {
  INDEX header{};
  long keys = 0;                      // leaf entries reached
  int depth = 0;                      // levels of the tree
  long tree_nodes = 0;                // nodes reached from the root
  long free_nodes = 0;                // nodes on the free list
  std::vector<std::string> problems;  // the first violations found
  bool sound() const { return problems.empty(); }
};

// Checks every invariant of the index file open on handle (read/write): the
// header against the nodes, one depth for all leaves, sibling chains and
// parent links, ascending keys, separators bounding their subtrees, counts
// within capacity, the free list acyclic and apart from the tree, and every
// node in the tree or on the free list. Holds the shared operation lock
// while it reads. Stops collecting after max_problems.
// With steps, whose files include this one and are held, it takes no lock
// of its own and counts every node it reads as a step (which may throw
// ReadSteps::Changed).
CheckReport check_index(HFILE handle, std::size_t max_problems = 20, journal::ReadSteps *steps = nullptr);

// Calls visit for every leaf entry in key order (key text, record number).
// 0, or the engine's failure code when a node cannot be read or the tree is
// damaged. With steps, as for check_index (every leaf a step).
int walk_index(HFILE handle, const std::function<void(std::string_view key, long record)> &visit);
int walk_index(HFILE handle, journal::ReadSteps *steps,
               const std::function<void(std::string_view key, long record)> &visit);

// Whether this build of the library checks the invariants of every node
// and header the engine is about to write to a file it has seen empty, and
// aborts on a violation (the sanitize build; release builds make no such
// check).
bool checks_index_invariants();

}  // namespace kv::idx
