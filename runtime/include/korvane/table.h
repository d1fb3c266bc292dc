/* The table container: step programs in korvane, the member list in part.
 *
 * Table file (all words 32-bit little-endian, no separators):
 *
 *   offset 0    68 reserved bytes, zero in tables made by tbl_alloc
 *   offset 68   N: the number of elements tbl_alloc wrote
 *   offset 72   the highest step number (set to N by tbl_load)
 *   offset 76   element size, 124
 *   offset 80   the offset at which tbl_alloc writes its next element
 *   offset 84   element k (k from 1) at 84 + (k - 1) * 124
 *
 * Element:
 *
 *   offset 0    'M', then three zero bytes
 *   offset 4    4
 *   offset 8    0
 *   offset 12   groups given to tbl_alloc
 *   offset 16   elements per group given to tbl_alloc
 *   offset 20   the file offset tbl_alloc wrote the element at
 *   offset 24   3
 *   offset 28   length of the cell name + 1
 *   offset 32   sequence number
 *   offset 36   88 bytes of payload; fresh: the cell name ("A1"), NUL-ended
 *
 * Step record in the payload of element n (step n); only the low byte of
 * the form, row and column words is written, so they are read as bytes:
 *
 *   offset 36   form number (1..17)
 *   offset 40   row of the form cell the statement is bound to
 *   offset 44   column of that cell
 *   offset 48   statement text, 11 bytes, NUL-padded (not NUL-ended when
 *               all 11 are used)
 *
 * In memory the elements are a doubly linked list with 1-based access; the
 * loader reads N + 1 elements (the last one beyond the steps) and the store
 * writes them all back. Format: docs/formats.md#table-file.
 *
 * Compiles as C99 and as C++; the names have C linkage because generated
 * programs call them. */
#pragma once

#include <os2.h>

#include "korvane/status_codes.h"

KV_EXTERN_C_BEGIN

#define TBL_HEADER_BYTES 84
#define TBL_ELEMENT_BYTES 124
/* Header fields. */
#define TBL_COUNT_AT 68
#define TBL_HIGHEST_AT 72
#define TBL_SIZE_AT 76
#define TBL_NEXT_AT 80
/* Element fields. */
#define TBL_PAYLOAD_AT 36
#define TBL_PAYLOAD_BYTES (TBL_ELEMENT_BYTES - TBL_PAYLOAD_AT)
#define TBL_FORM_AT 36
#define TBL_ROW_AT 40
#define TBL_COL_AT 44
#define TBL_STATEMENT_AT 48
#define TBL_STATEMENT_BYTES 11
/* Column names 1..327: "A".."Z", "AA".."AZ", "BA".. up to "LO". */
#define TBL_COLUMNS 327
/* The most elements a table may hold: a header counting more (or fewer
 * than 1) is a damaged file. */
#define TBL_MAX_ELEMENTS 32767
/* The groups and rows korvane and part allocate. */
#define TBL_GROUPS 10
#define TBL_PER_GROUP 10
/* Room for the table file's name. */
#define TBL_NAME_BYTES 80

/* tbl_load results (also left in errcde). */
#define TBL_NO_MEMORY KV_TABLE_NO_MEMORY
#define TBL_NOT_OPENED KV_TABLE_NOT_OPENED
#define TBL_IO_ERROR KV_TABLE_IO_ERROR
/* tbl_alloc: out of memory. */
#define TBL_ALLOC_NO_MEMORY KV_TABLE_ALLOC_NO_MEMORY

/* A node of the element list: the links, then element_size bytes of the
 * element in the same allocation (reached with tbl_node_element). */
typedef struct TBL_NODE {
  struct TBL_NODE *next;
  struct TBL_NODE *prev;
} TBL_NODE;

/* The element list: indexed access walks from whichever of first, last or
 * current is nearest and remembers the node it found as the current one. */
typedef struct TBL_LIST {
  TBL_NODE *first;
  TBL_NODE *current;
  TBL_NODE *last;
  long current_index; /* 1-based; 0 when no node is current */
  long count;
  unsigned element_size;
} TBL_LIST;

/* ---- Process-wide state ------------------------------------------------ */

/* The header as read from or to be written to the table file. */
extern unsigned char tbl_header[TBL_HEADER_BYTES];
/* The elements in memory; NULL until a table is loaded. */
extern TBL_LIST *tbl_list;
/* The whole element last made current by tbl_element (the step fields are
 * reached from it); NULL when none is. */
extern unsigned char *tbl_current;
/* The open table file (0 when closed) and its name. */
extern HFILE tbl_handle;
extern char tbl_name[TBL_NAME_BYTES];
/* 1 after a successful tbl_load and never cleared: one table per run. */
extern int tbl_loaded;

/* ---- The list package -------------------------------------------------- */

/* An empty list of elements of element_size bytes; NULL when out of memory. */
TBL_LIST *lst_create(unsigned element_size);
/* Appends a zeroed element and returns it; NULL when out of memory. */
unsigned char *lst_append(TBL_LIST *list);
/* Element n (1-based) by the nearest walk, made the list's current node;
 * NULL (and no current node) for 0 or beyond the count. */
unsigned char *lst_fetch(TBL_LIST *list, long n);
/* Frees the nodes and the list record. */
void lst_free(TBL_LIST *list);
/* The element stored after a node's links. */
unsigned char *tbl_node_element(TBL_NODE *node);

/* ---- The table --------------------------------------------------------- */

/* Writes a fresh table of groups * (per_group + 1) elements into the open
 * table file tbl_handle and leaves it in tbl_list as tbl_load would read it
 * (the header's highest step stays 0): 0, -1 (bad arguments, seek or write
 * failure), -2 (out of memory; the file is closed). */
int tbl_alloc(HWND hwnd, unsigned groups, unsigned per_group);
/* Opens tbl_name and reads header and N + 1 elements into tbl_list:
 * 0, -9, -99 or -1 (header unreadable or damaged, or a read failed),
 * also left in errcde. */
int tbl_load(HWND hwnd);
/* Writes header and elements back to tbl_name and closes the file: 0 or -1. */
int tbl_store(HWND hwnd);
/* Makes element n (1-based) current and returns its payload (offset 36);
 * NULL, with no element current, for 0 or beyond the element count. */
char *tbl_element(int n);

/* Column name 0..327 ("0" for 0, "" beyond). */
const char *tbl_column_name(int column);
/* The header's element count N and highest step number. */
long tbl_count(void);
long tbl_highest(void);

KV_EXTERN_C_END
