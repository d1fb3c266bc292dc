/* The C library's stdio.h with the buffer size generated programs are
 * written for: one index node is BUFSIZ bytes, and the programs seek to
 * node n at Tree_Head + (n - 1) * BUFSIZ. */
#pragma once
#include_next <stdio.h>

#undef BUFSIZ
#define BUFSIZ 4096
