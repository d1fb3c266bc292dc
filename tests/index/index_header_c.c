/* The engine's public header must compile as plain C99: C callers and
 * generated programs use the same record types. */
#include <korvane/index.h>

int kv_index_header_compiles(void) {
  struct ISAM cursor = {0};
  INDEX header = {0};
  return (int)(cursor.Curr_No + header.Key_Len) + (B_tree != NULL ? (int)sizeof B_tree->buffer : errcde);
}
