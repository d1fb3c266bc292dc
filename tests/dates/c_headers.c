/* The runtime's public headers must compile as plain C99: generated
 * programs include them. */
#include <os2.h>

#include "korvane/cells.h"
#include "korvane/dates.h"
#include "korvane/screen.h"

int kv_runtime_headers_compile(void) {
  return is_field_code(FLD_ALPHA_L) + (max_row * max_col == KV_CELLS) + LCID_FIXEDFONT;
}
