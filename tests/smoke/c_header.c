/* The OS/2 interface must compile as plain C99: generated programs include it. */
#include <os2.h>

int kv_c_header_compiles(void) { return NO_ERROR; }
