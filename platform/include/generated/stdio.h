/* The C library's stdio.h with the buffer size generated programs are
 * written for: one index node is BUFSIZ bytes, and the programs seek to
 * node n at Tree_Head + (n - 1) * BUFSIZ. */
#include_next <stdio.h>

#ifndef KV_GENERATED_STDIO_H
#define KV_GENERATED_STDIO_H
#undef BUFSIZ
#define BUFSIZ 4096
#endif
