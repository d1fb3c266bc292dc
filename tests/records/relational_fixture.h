// The customer form of RecordsTest with a relational order form 2 (one
// Alpha field of 4 cells at (1, 0)) that shares its indexes.
#pragma once

#include <string>

#include "records_fixture.h"
#include "tool_runner.h"

namespace kvtest {

class RelationalTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    make_customer(form);
    rec_size = CurDHdr[0].rec_size;
    ASSERT_EQ(form_wr(0), 0);
    // Form 2: one Alpha field of 4 cells at (1, 0), referential number 01.
    {
      FormCells rel;
      rel.nulls().label(0, 0, "02").label(0, 3, std::string(13, '\x09')).field(1, 0, FLD_ALPHA_L, 4);
      rel.label(23, 77, "01").finish();
      cur_form = 1;
      FPT = 1920;
      ASSERT_EQ(create_files("C:\\ORDER.SET", {}), 0) << errcde;
      ASSERT_EQ(form_wr(0), 0);
    }
    related_forms[0] = 1;
    related_forms[1] = 1;
    form.use();
    use_base();
  }
  void use_base() {
    cur_form = 0;
    FPT = 0;
    ASSERT_EQ(form_rd(0), 0);
    ASSERT_EQ(do_Open(0), 0);
  }
  // F4 on the customer; the order form follows and waits for its data.
  void insert_customer(const char *no) {
    type_customer(form, no, "Name    ");
    ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc << " " << errcde;
    ASSERT_EQ(cur_form, 1) << "the order form waits";
  }
  void insert_order(const char *item) {
    form.type(1, 0, item);
    ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc << " " << errcde;
    ASSERT_EQ(cur_form, 0);
  }
  // Order record r as stored: (1, 0) is visited twice, so its first cell
  // comes first twice.
  std::string order(unsigned long r) { return get("ORDER.DBF").substr(32 + r * 7, 5); }
  void expect_checks_sound() {
    for (const char *n : {"1", "2"}) {
      const auto check = run_kvtool(root().string(), std::string("check C:\\TEST.FRM ") + n);
      EXPECT_EQ(check.status, 0) << check.out;
    }
  }
  FormCells form;
  unsigned rec_size = 0;
};

}  // namespace kvtest
