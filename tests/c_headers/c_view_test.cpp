// Generated C programs and the C++ runtime must agree on every shared name
// and record layout: C sees the same globals at the same addresses and the
// same sizes of the records the programs pass in.
#include "c_view.h"

#include <gtest/gtest.h>
#include <os2.h>

#include "korvane/cells.h"
#include "korvane/dates.h"
#include "korvane/forms.h"
#include "korvane/index.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "korvane/status.h"

TEST(CHeaders, CSeesTheSameGlobalsAndLayoutsAsCxx) {
  const kv_c_view c = kv_view_from_c();
  const struct {
    const char *name;
    const void *from_c;
    const void *from_cxx;
  } globals[] = {
      {"errcde", c.errcde, &errcde},
      {"errfunc", c.errfunc, errfunc},
      {"date_month", c.date_month, &date_month},
      {"fmname", c.fmname, fmname},
      {"FPT", c.FPT, &FPT},
      {"Korvane", c.Korvane, Korvane},
      {"RDBMS", c.RDBMS, RDBMS},
      {"B_tree", c.B_tree, &B_tree},
      {"indexKey", c.indexKey, indexKey},
      {"CurDat", c.CurDat, CurDat},
      {"CurDHdr", c.CurDHdr, CurDHdr},
      {"cur_form", c.cur_form, &cur_form},
      {"wbuf", c.wbuf, &wbuf},
      {"task_mode", c.task_mode, &task_mode},
      {"AUTO", c.AUTO, &AUTO},
      {"font_match", c.font_match, font_match},
  };
  for (const auto &g : globals) EXPECT_EQ(g.from_c, g.from_cxx) << g.name;

  const struct {
    const char *name;
    size_t from_c, from_cxx;
  } sizes[] = {
      {"AVL_TREE", c.avl_tree_size, sizeof(AVL_TREE)},
      {"INDEX", c.index_size, sizeof(INDEX)},
      {"struct ISAM", c.isam_size, sizeof(ISAM)},
      {"struct DRec", c.drec_size, sizeof(DRec)},
      {"struct dfile", c.dfile_size, sizeof(dfile)},
      {"fld_des", c.fld_des_size, sizeof(fld_des)},
      {"struct kv_field_type", c.field_type_size, sizeof(kv_field_type)},
  };
  for (const auto &s : sizes) EXPECT_EQ(s.from_c, s.from_cxx) << s.name;
}
