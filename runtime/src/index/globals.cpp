// Process-wide state of the index engine, shared with generated programs.
#include <algorithm>
#include <cstring>
#include <iterator>

#include <korvane/index.h>

#include "process_state.h"

extern "C" {
INDEX Korvane[_NFILE];
struct ISAM RDBMS[_NFILE];
AVL_TREE *B_tree = nullptr;
char indexKey[max_col - 1];
}

// The node buffer B_tree stays: the engine allocates it once for the life
// of the program (buffers.cpp).
void kv::reset::index() {
  std::fill(std::begin(Korvane), std::end(Korvane), INDEX{});
  std::fill(std::begin(RDBMS), std::end(RDBMS), ISAM{});
  std::memset(indexKey, 0, sizeof indexKey);
}
