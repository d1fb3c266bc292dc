// The invariant check and the in-order listing of an index file.
#include <kv/index_check.h>
#include <kv/read_steps.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "index/path.h"

namespace kv::idx {
namespace {

// Bytes outside printable ASCII become \x and two hex digits, so a key of the bytes 41 1F is shown
// as "A\x1F".
std::string printable(const unsigned char *key, std::size_t width) {
  std::string out;
  for (std::size_t i = 0; i < width; ++i) {
    const unsigned char c = key[i];
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      static const char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return "\"" + out + "\"";
}

// The run method checks the header fields that later steps use as bounds, walks the tree depth
// first from left to right, follows the free list and last looks for node numbers that neither
// walk met. Most findings are recorded and the check goes on; it leaves a subtree, the free list
// or the whole run only where going on would need a value just found unusable.
struct Checker {
  Tree t;
  INDEX hdr{};
  std::size_t max_problems;
  journal::ReadSteps *steps = nullptr;
  CheckReport report;
  std::vector<unsigned char> seen;  // 1 tree, 2 free list
  // One buffer for each depth, allocated when that depth is first reached. The bounds handed down
  // to a subtree point into the buffers of its ancestors, so a single shared buffer would
  // overwrite them.
  std::array<std::unique_ptr<AVL_TREE>, kMaxDepth> nodes;
  std::array<long, kMaxDepth> last_at_depth{};  // last node met on each level
  std::array<long, kMaxDepth> last_rchild{};
  int leaf_depth = -1;
  long first_leaf = 0, last_leaf = 0;
  std::string prev_key;  // last key of the previous leaf
  bool have_prev = false;

  // Problems beyond max_problems are dropped, but the walk and the counts in the report carry on.
  void problem(std::string text) {
    if (report.problems.size() < max_problems) report.problems.push_back(std::move(text));
  }
  std::string key_text(const AVL_TREE *n, unsigned i) const { return printable(entry(n, t.shape, i), t.shape.width); }
  int cmp(const unsigned char *a, const unsigned char *b) const { return compare_key(a, b, t.shape); }

  // The bounds lo and hi are the separators around this subtree; null means there is no bound on
  // that side, as for the root.
  void visit(long n, int depth, long parent, const unsigned char *lo, const unsigned char *hi) {
    const std::string name = "node " + std::to_string(n);
    if (depth >= kMaxDepth)
      return problem(name + ": the tree is deeper than " + std::to_string(kMaxDepth) + " levels (a cycle)");
    // This test must come before seen is indexed, as seen has entries for 0 to End_Node only.
    if (n < 1 || n > hdr.End_Node)
      return problem("node " + std::to_string(parent) + ": child number " + std::to_string(n) + " is outside 1.." +
                     std::to_string(hdr.End_Node));
    // A node met before is not entered again, so each node's entries are counted once and a loop
    // among the child numbers cannot recurse without end.
    if (seen[n] != 0) return problem(name + ": reached twice from the root");
    seen[n] = 1;
    ++report.tree_nodes;
    if (!nodes[depth]) nodes[depth] = std::make_unique<AVL_TREE>();
    AVL_TREE *x = nodes[depth].get();
    if (steps != nullptr) steps->step();
    if (read_node(t, n, x, "") != 0)
      return problem(name + ": cannot be read, lies past the end of the file, or has Leaf/Used out of range (Used > " +
                     std::to_string(t.shape.cap) + ")");
    if (x->Parent != parent)
      problem(name + ": Parent is " + std::to_string(x->Parent) + ", its parent is " + std::to_string(parent));
    // Neighbours on a level must name each other: if node 7 follows node 4, LChild of 7 is 4 and
    // RChild of 4 is 7. For the first node of a level prev is 0, so its LChild must be 0 as well.
    const long prev = last_at_depth[depth];
    if (x->LChild != prev)
      problem(name + ": LChild is " + std::to_string(x->LChild) + ", the node before it on its level is " +
              std::to_string(prev));
    if (prev != 0 && last_rchild[depth] != n)
      problem("node " + std::to_string(prev) + ": RChild is " + std::to_string(last_rchild[depth]) +
              ", the node after it on its level is " + std::to_string(n));
    last_at_depth[depth] = n;
    last_rchild[depth] = x->RChild;
    for (unsigned i = 0; i < x->Used; ++i) {
      const unsigned char *k = entry(x, t.shape, i);
      if (k[t.shape.width] != 0) problem(name + ": entry " + std::to_string(i + 1) + " has no NUL after its key");
      if (i > 0 && cmp(entry(x, t.shape, i - 1), k) > 0)
        problem(name + ": entry " + std::to_string(i + 1) + " " + key_text(x, i) + " is less than the one before it");
      // A key equal to a bound is accepted on both sides, because a separator is a copy of a key
      // in the right leaf and equal keys may run over several leaves.
      if ((lo && cmp(k, lo) < 0) || (hi && cmp(k, hi) > 0))
        problem(name + ": key " + key_text(x, i) + " lies outside the separators that bound this subtree");
    }
    if (x->Leaf == 0) {
      // The first leaf reached fixes the depth at which every other leaf is expected.
      if (leaf_depth < 0) leaf_depth = depth;
      if (depth != leaf_depth)
        problem(name + ": leaf at depth " + std::to_string(depth) + ", other leaves are at depth " +
                std::to_string(leaf_depth));
      if (first_leaf == 0) first_leaf = n;
      last_leaf = n;
      // An empty leaf leaves prev_key alone, so the next filled leaf is compared with the last key
      // actually seen. That key is copied because the next leaf at this depth is read into the
      // same buffer.
      if (x->Used > 0) {
        if (have_prev && cmp(reinterpret_cast<const unsigned char *>(prev_key.data()), entry(x, t.shape, 0)) > 0)
          problem(name + ": first key " + key_text(x, 0) + " is less than the last key of the leaf before it");
        prev_key.assign(reinterpret_cast<const char *>(entry(x, t.shape, x->Used - 1)), t.shape.width + 1);
        have_prev = true;
      }
      report.keys += x->Used;
      report.depth = std::max(report.depth, depth + 1);
      return;
    }
    if (leaf_depth >= 0 && depth >= leaf_depth)
      problem(name + ": internal node at depth " + std::to_string(depth) + ", where the leaves are");
    // The children are visited with this node's keys as their bounds; the
    // node buffer of this depth stays valid while deeper levels use theirs.
    for (unsigned c = 0; c <= x->Used; ++c) {
      // A node with Used entries has Used + 1 children. With two keys A and B, child 0 gets the
      // bounds lo and A, child 1 gets A and B, and child 2 gets B and hi.
      const unsigned char *clo = c == 0 ? lo : entry(x, t.shape, c - 1);
      const unsigned char *chi = c == x->Used ? hi : entry(x, t.shape, c);
      visit(child_at(x, t.shape, c), depth + 1, n, clo, chi);
    }
  }

  void run() {
    report.header = hdr;
    if (hdr.Key_Len < 2 || hdr.Key_Len > KV_MAX_KEY_WIDTH + 1)
      return problem("header: Key_Len " + std::to_string(hdr.Key_Len) + " is outside 2..78");
    // Key_Len counts the NUL, so the width is one less. The range test above has to come first,
    // since the result is dereferenced without a test.
    t.shape = *shape_for_width(hdr.Key_Len - 1);
    // A wrong Max_Obj is only reported; the walk goes by the capacity worked out from the key
    // width.
    if (hdr.Max_Obj != t.shape.cap)
      problem("header: Max_Obj is " + std::to_string(hdr.Max_Obj) + ", keys of width " + std::to_string(t.shape.width) +
              " give " + std::to_string(t.shape.cap));
    if (hdr.End_Node < 0 || hdr.End_Node > kMaxNodes)
      return problem("header: End_Node " + std::to_string(hdr.End_Node) + " is out of range");
    if (!nodes_in_file(t.file, hdr.End_Node))
      return problem("header: End_Node " + std::to_string(hdr.End_Node) + " lies beyond the end of the file");
    for (const auto &[name, n] : {std::pair{"Root", hdr.Root},
                                  {"Nxt_Node", hdr.Nxt_Node},
                                  {"L_Justified", hdr.L_Justified},
                                  {"R_Justified", hdr.R_Justified}})
      if (n < 0 || n > hdr.End_Node)
        return problem(std::string("header: ") + name + " " + std::to_string(n) + " is outside 0.." +
                       std::to_string(hdr.End_Node));
    // Node numbers start at 1, so entry 0 stays unused and the number itself serves as the index.
    seen.assign(static_cast<std::size_t>(hdr.End_Node) + 1, 0);
    if (hdr.Root != 0) {
      visit(hdr.Root, 0, 0, nullptr, nullptr);
      // The walk compares a node's RChild only when the next node of its level turns up, so the
      // last node of each level is left to check here: it must have 0.
      for (int d = 0; d < kMaxDepth; ++d)
        if (last_at_depth[d] != 0 && last_rchild[d] != 0)
          problem("node " + std::to_string(last_at_depth[d]) + ": last node of its level has RChild " +
                  std::to_string(last_rchild[d]));
    }
    // In an empty index no leaf was met and first_leaf and last_leaf are still 0, which both
    // header fields must then hold too.
    if (hdr.L_Justified != first_leaf)
      problem("header: L_Justified is " + std::to_string(hdr.L_Justified) + ", the leftmost leaf is " +
              std::to_string(first_leaf));
    if (hdr.R_Justified != last_leaf)
      problem("header: R_Justified is " + std::to_string(hdr.R_Justified) + ", the rightmost leaf is " +
              std::to_string(last_leaf));
    // This has to follow the tree walk, whose marks in seen reveal a free node that is also in the
    // tree.
    check_free_list();
    // Where a walk above stopped early, the nodes it did not get to are reported here as well.
    for (long n = 1; n <= hdr.End_Node; ++n)
      if (seen[n] == 0) problem("node " + std::to_string(n) + ": neither in the tree nor on the free list");
  }

  // Released nodes are chained through Parent, with 0 at the end. Each round marks a node not
  // marked before, so the loop ends after at most End_Node nodes even if the chain is damaged.
  void check_free_list() {
    AVL_TREE node{};
    long n = hdr.Nxt_Node;
    while (n != 0) {
      const std::string name = "free list: node " + std::to_string(n);
      if (n < 0 || n > hdr.End_Node) return problem(name + " is outside 1.." + std::to_string(hdr.End_Node));
      if (seen[n] == 1) return problem(name + " is also in the tree");
      if (seen[n] == 2) return problem(name + " comes round again (a cycle)");
      seen[n] = 2;
      ++report.free_nodes;
      if (steps != nullptr) steps->step();
      if (read_node(t, n, &node, "") != 0) return problem(name + " cannot be read");
      if (node.Used != 0) problem(name + " still holds " + std::to_string(node.Used) + " entries");
      n = node.Parent;
    }
  }
};

// The shared operation lock of a search, taken after an operation another
// program left half done has been rolled back.
// The caller's steps hold it already.
struct SharedLock {
  journal::SharedHold hold;
  int rc;  // 0 when held
  // With steps given, hold takes nothing and rc is 0. Member order matters: hold is declared
  // before rc because the initializer of rc calls it.
  SharedLock(HFILE handle, const journal::ReadSteps *steps) : rc(steps != nullptr ? 0 : hold.take(handle)) {}
};

}  // namespace

// A refused lock or an unreadable header also comes back as a problem in the report, so callers
// have one place to look. The guard lasts until the return, which keeps the lock over the whole
// check.
CheckReport check_index(HFILE handle, std::size_t max_problems, journal::ReadSteps *steps) {
  Checker c;
  c.max_problems = max_problems;
  c.steps = steps;
  SharedLock guard(handle, steps);
  if (guard.rc != 0) {
    const auto refused = guard.rc == journal::kRefused ? journal::last_problem() : std::nullopt;
    if (refused)
      c.problem("the journal " + refused->journal +
                " of an operation cut short cannot be put back: " + refused->reason + " (kvtool recover)");
    else c.problem("the index is locked by another program");
    return c.report;
  }
  const int code = read_index_header(handle, &c.hdr);
  if (code != 0) {
    c.problem("header: cannot be read (code " + std::to_string(code) + ")");
    return c.report;
  }
  c.t.file = c.t.locker = handle;
  c.t.hdr = &c.hdr;
  c.run();
  return c.report;
}

int walk_index(HFILE handle, const std::function<void(std::string_view key, long record)> &visit) {
  return walk_index(handle, nullptr, visit);
}

// Returns 0 once the leaf chain ends, else an error code; entries may already have been passed to
// visit by then. The key view points into the node buffer, which the next leaf overwrites, so
// visit must copy a key it wants to keep.
int walk_index(HFILE handle, journal::ReadSteps *steps,
               const std::function<void(std::string_view key, long record)> &visit) {
  SharedLock guard(handle, steps);
  if (guard.rc != 0) return guard.rc == journal::kRefused ? kReadFailed : kLockFailed;
  INDEX hdr{};
  if (const int code = read_index_header(handle, &hdr); code != 0) return code;
  const auto shape = shape_for_width(hdr.Key_Len - 1);
  if (!shape || hdr.End_Node < 0 || hdr.End_Node > kMaxNodes || !nodes_in_file(handle, hdr.End_Node))
    return kReadFailed;
  Tree t;
  t.file = t.locker = handle;
  t.hdr = &hdr;
  t.shape = *shape;
  if (hdr.Root == 0) return 0;
  // Down the leftmost edge, then along the leaf chain; End_Node bounds both.
  auto node = std::make_unique<AVL_TREE>();
  long n = 0;
  if (edge_leaf(t, hdr.Root, Dir::forward, node.get(), &n, "") != 0) return kReadFailed;
  for (long leaves = 0;; ++leaves) {
    for (unsigned i = 0; i < node->Used; ++i)
      visit(std::string_view(reinterpret_cast<const char *>(entry(node.get(), *shape, i)), shape->width),
            entry_long(node.get(), *shape, i));
    n = node->RChild;
    if (n == 0) return 0;
    if (steps != nullptr) steps->step();
    // A chain that loops is cut off by the count of leaves, though visit may have received some
    // entries more than once before that.
    if (leaves >= hdr.End_Node || read_node(t, n, node.get(), "") != 0 || node->Leaf != 0) return kReadFailed;
  }
}

}  // namespace kv::idx
