// The record layouts that generated programs declare in their own header and
// share with the library through Korvane, RDBMS, CurDat, CurDHdr and B_tree.
// Programs are built for the 32-bit ABI, where long and the handles are 4
// bytes; there the library's layouts must be the programs' exactly.
#include <climits>
#include <cstddef>

#include "korvane/index.h"
#include "korvane/records.h"

// The program's node is BUFSIZ 4096 bytes. The library's B_tree is at least
// that large, so the programs' listings may read the number after an entry
// near the node's end within it.
static_assert(sizeof(AVL_TREE) >= KV_INDEX_NODE_BYTES);

#if LONG_MAX == 0x7FFFFFFFL
static_assert(sizeof(HFILE) == 4);
static_assert(Tree_Head == KV_INDEX_HEADER_BYTES);
static_assert(offsetof(INDEX, Root) == 4 && offsetof(INDEX, Key_Len) == 8 && offsetof(INDEX, R_Justified) == 28);
static_assert(offsetof(AVL_TREE, buffer) == 2 * sizeof(unsigned int) + 4 * LSIZE);
static_assert(sizeof(struct ISAM) == 32 && offsetof(struct ISAM, Curr_No) == 12 && offsetof(struct ISAM, sign) == 28);
static_assert(offsetof(struct DRec, keyList) == 5 && offsetof(struct DRec, Fld_Type) == 5 + (TREEPLUS)*max_col &&
              offsetof(struct DRec, locked) == 1668);
static_assert(offsetof(struct dfile, num_recs) == 16 && offsetof(struct dfile, hdr_size) == 24 &&
              offsetof(struct dfile, rec_size) == 28 && offsetof(struct dfile, raw_hdr) == 46);
#endif
