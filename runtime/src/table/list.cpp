// The element list: a doubly linked list of fixed-size elements with 1-based
// access by the nearest walk from the first, last or current node.
#include <cstdlib>

#include "korvane/table.h"

// Keeps elements in a doubly linked list, each element's bytes lying directly behind its node in
// one allocation. Appending adds at the end, and fetching by number remembers the node it reached,
// so that nearby fetches walk only a few links. Element pointers belong to the list and last until
// lst_free.
unsigned char *tbl_node_element(TBL_NODE *node) { return reinterpret_cast<unsigned char *>(node + 1); }

TBL_LIST *lst_create(unsigned element_size) {
  auto *list = static_cast<TBL_LIST *>(std::calloc(1, sizeof(TBL_LIST)));
  if (list != nullptr) list->element_size = element_size;
  return list;
}

unsigned char *lst_append(TBL_LIST *list) {
  if (list == nullptr) return nullptr;
  // Zeroed memory gives the new node a null next, which ends the walks. If this fails, the list is
  // unchanged.
  auto *node = static_cast<TBL_NODE *>(std::calloc(1, sizeof(TBL_NODE) + list->element_size));
  if (node == nullptr) return nullptr;
  node->prev = list->last;
  if (list->last != nullptr) list->last->next = node;
  else list->first = node;
  list->last = node;
  ++list->count;
  return tbl_node_element(node);
}

namespace {

// Walks `steps` nodes forward (positive) or back (negative).
TBL_NODE *walk(TBL_NODE *from, long steps) {
  for (; steps > 0 && from != nullptr; --steps) from = from->next;
  for (; steps < 0 && from != nullptr; ++steps) from = from->prev;
  return from;
}

long distance(long a, long b) { return a > b ? a - b : b - a; }

}  // namespace

unsigned char *lst_fetch(TBL_LIST *list, long n) {
  if (list == nullptr) return nullptr;
  if (n < 1 || n > list->count) {
    list->current = nullptr;
    list->current_index = 0;
    return nullptr;
  }
  TBL_NODE *from = list->first;
  long at = 1;
  if (distance(list->count, n) < distance(at, n)) {
    from = list->last;
    at = list->count;
  }
  // With 100 elements, current 40 and n 45, the distances are 44 from the first, 55 from the last
  // and 5 from current, so the walk takes 5 steps.
  if (list->current != nullptr && distance(list->current_index, n) < distance(at, n)) {
    from = list->current;
    at = list->current_index;
  }
  TBL_NODE *node = walk(from, n - at);
  list->current = node;
  list->current_index = node != nullptr ? n : 0;
  return node != nullptr ? tbl_node_element(node) : nullptr;
}

void lst_free(TBL_LIST *list) {
  if (list == nullptr) return;
  for (TBL_NODE *node = list->first; node != nullptr;) {
    // The link must be read before its node is freed.
    TBL_NODE *next = node->next;
    std::free(node);
    node = next;
  }
  std::free(list);
}
