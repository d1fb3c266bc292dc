/* The index engine: disk B-trees that map key texts to data-file record
 * numbers.
 *
 * Index file layout (all words 32-bit little-endian):
 *
 *   offset 0    header, 32 bytes: locked, Root, Key_Len, Max_Obj, Nxt_Node,
 *               End_Node, L_Justified, R_Justified
 *   offset 32   node 1; node n lies at 32 + (n - 1) * 4096
 *
 *   node, 4096 bytes: Leaf, Parent, LChild, RChild, Used, Offset, then 4072
 *   bytes of entries. An entry is the key text, a NUL and a 32-bit number
 *   (record number in a leaf, child node in an internal node), key width + 5
 *   bytes, unaligned. Format: docs/formats.md#index-file.
 *
 * The record types below are the ones generated programs declare. In memory
 * the head words are native integers and `buffer` holds the entries exactly
 * as on disk (numbers in 4-byte little-endian form). On this platform
 * BUFSIZ and the native widths make `buffer` larger than the 4072 bytes that
 * are stored; only the first KV_NODE_ENTRY_BYTES of it are used, and
 * Tree_Head is the in-memory size of the header, not its 32 bytes on disk:
 * use KV_INDEX_HEADER_BYTES and KV_INDEX_NODE_BYTES for file offsets.
 *
 * Every routine returns a status and leaves it in errcde; a failing routine
 * names itself in errfunc. Codes: -1 positioning failed (also the general
 * "failed" result once errcde holds the precise code), -2 a read failed or
 * the file is damaged, -3 a write failed, -7 no memory for a work buffer,
 * -8 lock failed, -9 unlock failed, -999 duplicate key refused.
 *
 * Between programs: each insertion and deletion holds an exclusive lock, and
 * each search a shared one, on the operation lock of the index file
 * (operation_lock.h): byte 0x7FFFFFF0 for a 32-bit program, whose node
 * numbers stop at 524287 (its node ends at 0x7FFFF020), a range from that
 * byte on for a 64-bit program, whose node numbers go up to 2^31 - 1.
 * Node writes and header transfers also lock their own bytes. Korvane[i] is
 * a cache of the header that the routines read again when they need it. */
#pragma once

#include <stddef.h>
#include <stdio.h>

#include <os2.h>

#include "operation_lock.h"
#include "status.h"
#include "status_codes.h"

KV_EXTERN_C_BEGIN

#ifndef max_row
#define max_row 24
#endif
#ifndef max_col
#define max_col 79
#endif
#ifndef MXFILS
#define MXFILS 17
#endif
#ifndef _NFILE
#define _NFILE 20
#endif
#ifndef TREEPLUS
#define TREEPLUS _NFILE + 1
#endif
#ifndef LSIZE
#define LSIZE ((size_t)sizeof(long int))
#endif

#define KV_INDEX_HEADER_BYTES 32
#define KV_INDEX_NODE_BYTES 4096
#define KV_NODE_ENTRY_BYTES 4072
/* Longest key text (indexKey holds it and its NUL). */
#define KV_MAX_KEY_WIDTH 77

/* The AVL_tree node structure */
typedef struct AVL_NODE {
  unsigned int Leaf; /* 0 if leaf, 1 if non-leaf */
  long Parent;       /* parent node */
  long LChild;       /* left sibling node */
  long RChild;       /* right sibling node */
  unsigned int Used; /* number of keys */
  long Offset;       /* node # of keys < 1st key this node */
  unsigned char buffer[BUFSIZ - ((sizeof(unsigned int) * 2) + (LSIZE * 4))];
} AVL_TREE;

/* The structure of the Btree header node */
typedef struct treehdr {
  HFILE locked; /* file descriptor/locker */
  long Root;    /* root node number */
  unsigned int Key_Len;
  unsigned int Max_Obj; /* max. key/nodes */
  long Nxt_Node;        /* next released node */
  long End_Node;        /* next unassigned node */
  long L_Justified;     /* left-justified node */
  long R_Justified;     /* right-justified node */
} INDEX;
#define Tree_Head ((size_t)sizeof(struct treehdr))

struct ISAM {
  HFILE Handle;         /* handle for opened index file */
  long SaveKey;         /* key # of data file */
  long Curr_Node;       /* node number of current key */
  unsigned int Curr_No; /* key number of current key */
  unsigned int fndfg;   /* key found flag */
  unsigned int begfg;   /* 1st record flag */
  unsigned int endfg;   /* last record flag */
  unsigned char sign;   /* field type */
  unsigned char Trash;  /* data trash flag */
};
typedef struct ISAM *IPtr;
#define ISiz ((size_t)sizeof(struct ISAM))

/* Headers of the open indexes (locked holds the open handle). */
extern INDEX Korvane[_NFILE];
/* One cursor per open index. */
extern struct ISAM RDBMS[_NFILE];
/* The node the last index routine ended on. */
extern AVL_TREE *B_tree;
/* The key text of the current operation: at most 77 characters and a NUL. */
extern char indexKey[max_col - 1];

/* Allocates B_tree and the work buffers (zero-filled, never freed) when they
 * do not exist yet; 0, or -7 with errfunc "initTree() : ". */
int init_tree_buffers(void);

/* One node transfer at the current file position: 0 or -1. */
int fread_(AVL_TREE *avl_tree, HFILE fd);
int fwrite_(AVL_TREE *avl_tree, HFILE fd);

/* Header transfer with the header lock (bytes 0..31); 0, -1, -8, -2 (-3 on
 * write), -9. `locked` is written as given and read back as stored. */
int read_index_header(HFILE handle, INDEX *header);
int write_index_header(HFILE handle, const INDEX *header);

/* The record number of the first entry equal to key (a text of the index's
 * width, normally indexKey); -2 when there is none, -1 on failure. Leaves
 * RDBMS[fdcnt].Curr_Node/Curr_No on the position reached. */
long locate_index(int fdcnt, unsigned char *buf1_ptr);

/* Building blocks. A cursor points at an entry of the node in B_tree. */
int search_tree(int index, long *node, unsigned char *key, unsigned char **cursor);
long leaf_slot(int index, long *node, unsigned char **cursor, unsigned int *slot);
long search_next(int index, long *node, unsigned char **cursor);
long search_prev(int index, long *node, unsigned char **cursor);
unsigned char *locate_file(int index, long node, unsigned char *cursor);
unsigned char *child_pointer(int index, long child, long parent, AVL_TREE *buffer);
/* Moves the stored cursor of index target to the next entry and stores its
 * record number in RDBMS[target].SaveKey: -2 when no entry follows the
 * last one, -1 on any other failure. */
long to_next(int target, int frmno);

/* Adds (key, recno); unique != 0 refuses a key already present (-999).
 * The index header is written by the routine itself, under the lock that
 * keeps other programs out for the whole insertion; callers must not write
 * it again from Korvane[i], which may be older than the file. */
int avl_insert(int index, unsigned char *key, long recno, int unique);
/* Batches of insertions into one index (kvtool rebuild): avl_begin_batch
 * takes slot index's lock and begins one operation of the rollback journal,
 * which every avl_insert of the slot joins until avl_end_batch makes them
 * final, writes the header once and gives the lock back. A program killed
 * meanwhile leaves the index as it was before the batch. A key refused as
 * a duplicate (-999) changes nothing and the batch goes on; any other
 * failure of avl_insert leaves the batch to be put back with
 * avl_cancel_batch. One batch at a time; other programs wait for its lock,
 * so keep it to a few thousand keys where others use the index.
 * avl_begin_batch: 0, -1 (a batch under way, or the slot cannot be used),
 * -8; avl_end_batch: 0 or -1, the batch put back. */
int avl_begin_batch(int index);
int avl_end_batch(void);
void avl_cancel_batch(void);
long search_news(int index);
long avl_balance(int index, AVL_TREE *left, AVL_TREE *right);
/* Sets Parent of count children of node, starting at child position first
 * (0 is the Offset child, k the child of entry k), to parent. */
int adopt_child(int index, const AVL_TREE *node, int first, int count, long parent);

/* Removes the entry (key, recno); 0 also when it is not there. The index
 * header is written by the routine itself, as for avl_insert. */
int avl_delete(int index, unsigned char *key, long recno);
int concate_nodes(int index, AVL_TREE *left, AVL_TREE *right, unsigned char *key);

KV_EXTERN_C_END
