/* The C library's stdlib.h, with malloc handing out zero-filled memory.
 * Generated programs allocate their cell buffers (wbuf, wdbuf, temp_buffer)
 * with malloc when the window is sized and never clear them: the cursor
 * routines then search fields in whatever the memory held. The memory that
 * these programs were written for came zero-filled, and so it comes here.
 * Each block has a row of 80 cells more: the character keys look at the
 * cell after the cursor (dbuf(cur_row,cur_col+1)), which after the last
 * cell of the last row lies just past the 24 rows. */
#pragma once
#include_next <stdlib.h>

static inline void *kv_zeroed_malloc(size_t size) { return calloc(1, size + 80); }
#define malloc(size) kv_zeroed_malloc(size)
