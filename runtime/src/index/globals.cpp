// Process-wide state of the index engine, shared with generated programs.
#include <korvane/index.h>

extern "C" {
INDEX Korvane[_NFILE];
struct ISAM RDBMS[_NFILE];
AVL_TREE *B_tree = nullptr;
char indexKey[max_col - 1];
}
