/* The names generated C programs use, as C sees them. Linking this file
 * fails when a global loses its C linkage; the test beside it compares the
 * addresses and sizes with what C++ sees. Each public C header is also
 * compiled on its own (tests/CMakeLists.txt). */
#include <os2.h>

#include "c_view.h"
#include "korvane/cells.h"
#include "korvane/dates.h"
#include "korvane/forms.h"
#include "korvane/index.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "korvane/status.h"

struct kv_c_view kv_view_from_c(void) {
  struct kv_c_view v;
  v.errcde = &errcde;
  v.errfunc = errfunc;
  v.date_month = &date_month;
  v.fmname = fmname;
  v.FPT = &FPT;
  v.Korvane = Korvane;
  v.RDBMS = RDBMS;
  v.B_tree = &B_tree;
  v.indexKey = indexKey;
  v.CurDat = CurDat;
  v.CurDHdr = CurDHdr;
  v.cur_form = &cur_form;
  v.wbuf = &wbuf;
  v.task_mode = &task_mode;
  v.AUTO = &AUTO;
  v.font_match = font_match;
  v.avl_tree_size = sizeof(AVL_TREE);
  v.index_size = sizeof(INDEX);
  v.isam_size = sizeof(struct ISAM);
  v.drec_size = sizeof(struct DRec);
  v.dfile_size = sizeof(struct dfile);
  v.fld_des_size = sizeof(fld_des);
  v.field_type_size = sizeof(struct kv_field_type);
  return v;
}
