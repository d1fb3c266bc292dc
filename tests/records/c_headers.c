/* The forms and records interfaces compile as plain C99: generated programs
 * include the same declarations. */
#include <korvane/forms.h>
#include <korvane/records.h>

int kv_records_c_header_compiles(void) {
  struct DRec rec;
  struct dfile hdr;
  rec.Flag = 'C';
  hdr.num_recs = 0;
  return (int)sizeof rec.keyList + (int)hdr.num_recs + FORM_BYTES + (FPT - FPT) + MXFILS - 17;
}
