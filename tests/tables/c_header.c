/* The table interface compiles as plain C99: generated programs and part
 * call it. */
#include <korvane/table.h>

int kv_table_c_header_compiles(void) {
  TBL_LIST list;
  list.count = 0;
  list.element_size = TBL_ELEMENT_BYTES;
  return (int)list.count + (int)list.element_size + TBL_HEADER_BYTES + (tbl_list == 0);
}
