/* Status of the last library call, and the byte-range lock pair that
 * brackets every form, index and data file transfer. */
#pragma once

#include <os2.h>

#include "korvane/status_codes.h"

KV_EXTERN_C_BEGIN

/* Size of errfunc: room for the longest routine name text and a decimal code. */
#define ERRFUNC_SIZE 64

/* 0 (or a result >= 0) after a successful call, a negative code after a
 * failed one. */
extern int errcde;
/* The name text of the routine that failed, such as "locate_index() : ". */
extern char errfunc[ERRFUNC_SIZE];

/* Exclusive lock on exactly nbytes at offset, waiting at most 2000 ms for a
 * conflicting lock held through another handle; 0 or the system's code. */
APIRET lock(HFILE handle, long offset, long nbytes);
/* Releases a range taken by lock; 0 or the system's code. */
APIRET unlock(HFILE handle, long offset, long nbytes);

KV_EXTERN_C_END
