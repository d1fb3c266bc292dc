/* What c_view.c reports of the C view of the runtime's names. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct kv_c_view {
  const void *errcde, *errfunc, *date_month, *fmname, *FPT, *Korvane, *RDBMS, *B_tree, *indexKey, *CurDat, *CurDHdr,
      *cur_form, *wbuf, *task_mode, *AUTO, *font_match;
  size_t avl_tree_size, index_size, isam_size, drec_size, dfile_size, fld_des_size, field_type_size;
};

struct kv_c_view kv_view_from_c(void);

#ifdef __cplusplus
}
#endif
