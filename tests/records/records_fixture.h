// A form file on drive C: holding a designed form whose files are made with
// do_Create and opened with do_Open, ready for the record operations.
#pragma once

#include <kv/le32.h>
#include <gtest/gtest.h>
#include <korvane/index.h>
#include <kv/index_check.h>
#include <korvane/records.h>

#include <cstring>
#include <string>
#include <vector>

#include "../forms/drive_fixture.h"
#include "../forms/form_fixture.h"

namespace kvtest {

// Little-endian 32-bit word of a byte string.
inline unsigned long u32(const std::string &bytes, std::size_t at) {
  return kv::get_le32(reinterpret_cast<const unsigned char *>(&bytes.at(at + 3)) - 3);
}

class RecordsTest : public DriveC {
 protected:
  void SetUp() override {
    DriveC::SetUp();
    put("TEST.FRM", std::string(1920 * 2, ' '));
    std::strcpy(fmname, "C:\\TEST.FRM");
    cur_form = 0;
    FPT = 0;
    records_flag = 0;
    for (int &r : related_forms) r = 32;
  }
  void TearDown() override {
    do_Close();
    DriveC::TearDown();
  }

  // Form 1: number 01, no files yet, a NumKy (R) key of 5 cells, an AlpKy (L)
  // key of 8 cells, a name of 6 + "," + 4 cells and a money field; a Num (R)
  // field starting in column 0 of row 6 (its first cell is in the record
  // twice).
  void design_customer(FormCells &form) {
    form.nulls()
        .label(0, 0, "01")
        .label(0, 3, std::string(13, '\x09'))
        .label(2, 1, "No:")
        .field(2, 5, FLD_NUMKY_R, 5)
        .label(3, 1, "Name:")
        .field(3, 7, FLD_ALPKY_L, 8)
        .field(4, 7, FLD_ALPNAME, 6)
        .label(4, 13, ",")
        .field(4, 14, FLD_ALPNAME, 4)
        .field(5, 7, FLD_DOLLAR, 4)
        .label(5, 11, ".")
        .field(5, 12, FLD_CENT, 2)
        .field(6, 0, FLD_NUM_R, 3)
        .label(23, 77, "01")
        .finish();
  }

  // Names every index in turn; returns the last result of do_Create.
  int create_files(const std::string &set, const std::vector<std::string> &indexes) {
    std::strcpy(dlg_file_name, set.c_str());
    records_flag = 0;
    int rc = do_Create(0);
    for (const std::string &name : indexes) {
      if (rc != NEXT_INDEX_NAME) return rc;
      std::strcpy(dlg_file_name, name.c_str());
      records_flag = 1;
      rc = do_Create(0);
    }
    return rc;
  }

  void make_customer(FormCells &form) {
    design_customer(form);
    ASSERT_EQ(create_files("C:\\CUST.SET", {"C:\\CUSTNO.IDX", "C:\\CUSTNAME.IDX"}), 0);
    ASSERT_EQ(do_Open(0), 0) << errfunc;
  }

  void type_customer(FormCells &form, const char *no, const char *name) {
    form.type(2, 5, no).type(3, 7, name).type(4, 7, "Smith ").type(4, 14, "Jo  ");
    form.type(5, 7, "  12").type(5, 12, "50").type(6, 0, "  7");
  }

  // The record numbers the index of slot holds for key, in key order.
  std::vector<long> entries(int slot, const std::string &key) {
    std::vector<long> found;
    const std::string name = reinterpret_cast<const char *>(CurDat[cur_form].keyList[slot]);
    HFILE h = 0;
    ULONG action = 0;
    EXPECT_EQ(DosOpen(name.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    EXPECT_EQ(kv::idx::walk_index(h,
                                  [&](std::string_view k, long r) {
                                    if (k == key) found.push_back(r);
                                  }),
              0);
    DosClose(h);
    return found;
  }
  long index_keys(int slot) {
    long n = 0;
    const std::string name = reinterpret_cast<const char *>(CurDat[cur_form].keyList[slot]);
    HFILE h = 0;
    ULONG action = 0;
    DosOpen(name.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
            OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
    EXPECT_EQ(kv::idx::walk_index(h, [&](std::string_view, long) { ++n; }), 0);
    DosClose(h);
    return n;
  }
};

}  // namespace kvtest
