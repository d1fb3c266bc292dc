// Making and opening the files of a form: index files in grid order, the
// set file, the data file header, and the record size.
#include <gtest/gtest.h>

#include "records_fixture.h"

namespace {

class FormFiles : public kvtest::RecordsTest {};

// Creation runs as a dialogue: the first do_Create takes the set file's name and asks for an index
// name, then each call with records_flag at 1 takes one index name, and the last one also makes
// the data file and returns 0. The field at (2, 40) is laid down before the one at (2, 5), so the
// order found below comes from the grid and not from the order of the calls.
TEST_F(FormFiles, ThreeKeyFieldsGetThreeIndexesInGridOrder) {
  kvtest::FormCells form;
  form.nulls()
      .label(0, 0, "01")
      .label(0, 3, std::string(13, '\x09'))
      .field(2, 40, FLD_ALPKY_L, 10)
      .field(2, 5, FLD_NUMKY_R, 4)
      .field(7, 0, FLD_ALNMKY, 3)
      .field(9, 2, FLD_ALPHA_L, 6)
      .label(23, 77, "01")
      .finish();
  std::strcpy(dlg_file_name, "C:\\PARTS.SET");
  EXPECT_EQ(do_Create(0), NEXT_INDEX_NAME);
  EXPECT_EQ(cur_row, 2);
  EXPECT_EQ(cur_col, 5) << "the first key field in grid order";
  EXPECT_EQ(get("PARTS.SET"), std::string(1920, ' ')) << "placeholder set file";
  // The name's 12 characters and its NUL exactly fill the 13 cells that held \x09 at (0, 3).
  EXPECT_EQ(std::string(wbuf + 3, 13), std::string("C:\\PARTS.SET") + '\0');

  records_flag = 1;
  const char *names[] = {"C:\\A.IDX", "C:\\B.IDX", "C:\\C.IDX"};
  const int widths[] = {4, 10, 3};
  for (int k = 0; k < 3; ++k) {
    std::strcpy(dlg_file_name, names[k]);
    EXPECT_EQ(do_Create(0), k < 2 ? NEXT_INDEX_NAME : 0) << k;
    const std::string idx = get(std::string(names[k] + 3));
    ASSERT_EQ(idx.size(), 32u);
    EXPECT_EQ(kvtest::u32(idx, 8), static_cast<unsigned long>(widths[k] + 1)) << "Key_Len";
    // Key_Len is the field width plus one. For the width of 10, 4072 / 15 gives 271 in whole
    // numbers, less one is 270; the widths 4 and 3 give 451 and 508.
    EXPECT_EQ(kvtest::u32(idx, 12), 4072ul / (widths[k] + 5) - 1) << "Max_Obj";
    for (std::size_t at : {0u, 4u, 16u, 20u, 24u, 28u}) EXPECT_EQ(kvtest::u32(idx, at), 0u);
  }
  EXPECT_EQ(kvtest::u32(get("B.IDX"), 12), 270u);

  const std::string set = get("PARTS.SET");
  // The index names stand in key order, then the data file, each ended by a NUL, with \x15 closing
  // the list. PARTS.DBF was never typed: its name follows the set file's.
  const std::string listed =
      std::string("C:\\A.IDX") + '\0' + "C:\\B.IDX" + '\0' + "C:\\C.IDX" + '\0' + "C:\\PARTS.DBF" + '\0' + '\x15';
  EXPECT_EQ(set.substr(0, listed.size()), listed);

  const std::string dbf = get("PARTS.DBF");
  ASSERT_EQ(dbf.size(), 32u);
  EXPECT_EQ(dbf[0], 3);
  EXPECT_EQ(dbf.substr(1, 3), std::string(3, '\0'));
  EXPECT_EQ(kvtest::u32(dbf, 4), 0u);
  EXPECT_EQ(kvtest::u32(dbf, 8), 32u);
  EXPECT_EQ(kvtest::u32(dbf, 12), 4u + 10u + 3u + 6u + 1u + 2u) << "(7, 0) is visited twice";
  EXPECT_EQ(dbf.substr(16), std::string(16, '\0'));

  ASSERT_EQ(do_Open(0), 0) << errfunc;
  EXPECT_EQ(key_count, 3);
  // The cell visited twice adds a byte to the record but no field: still four.
  EXPECT_EQ(CurDHdr[0].num_flds, 4u);
  EXPECT_EQ(CurDHdr[0].f_offset, 32u);
  EXPECT_EQ(CurDat[0].Flag, '0');
  for (int k = 0; k < 3; ++k) {
    EXPECT_NE(RDBMS[k].Handle, 0u);
    EXPECT_EQ(Korvane[k].locked, RDBMS[k].Handle);
    EXPECT_EQ(RDBMS[k].Curr_Node, 0);
    EXPECT_EQ(RDBMS[k].Curr_No, 0u);
  }
  EXPECT_EQ(RDBMS[3].Handle, 0u);
  do_Close();
  EXPECT_EQ(CurDat[0].Flag, 'C');
  EXPECT_EQ(RDBMS[0].Handle, 0u);
}

TEST_F(FormFiles, SameNameForTwoIndexesIsAskedAgain) {
  kvtest::FormCells form;
  design_customer(form);
  std::strcpy(dlg_file_name, "C:\\CUST.SET");
  ASSERT_EQ(do_Create(0), NEXT_INDEX_NAME);
  records_flag = 1;
  std::strcpy(dlg_file_name, "C:\\ONE.IDX");
  ASSERT_EQ(do_Create(0), NEXT_INDEX_NAME);
  // dlg_file_name still holds ONE.IDX, so this call offers the first key's file for the second
  // key. It must not use up the second key's turn, or the data file would be made with one index
  // missing.
  EXPECT_EQ(do_Create(0), NEXT_INDEX_NAME);
  EXPECT_FALSE(exists("CUST.DBF"));
  std::strcpy(dlg_file_name, "C:\\TWO.IDX");
  EXPECT_EQ(do_Create(0), 0);
}

TEST_F(FormFiles, RecordSizeCountsColumnZeroTwice) {
  kvtest::FormCells form;
  make_customer(form);
  // 5 + 8 + 6 + "," + 4 + 4 + 2 + 3 data cells, the Num (R) cell in column 0
  // once more, then bytes D and D + 1.
  EXPECT_EQ(CurDHdr[0].rec_size, 5u + 8u + 11u + 6u + 3u + 1u + 2u);
}

TEST_F(FormFiles, FormWithoutFilesAndWithoutKeys) {
  kvtest::FormCells form;
  form.nulls().label(0, 0, "02").label(0, 3, std::string(13, '\x09')).field(1, 0, FLD_ALPHA_L, 3).finish();
  EXPECT_EQ(initTree(), -2);
  EXPECT_EQ(do_Open(0), -2);
  form.label(23, 77, "  ");
  EXPECT_EQ(create_files("C:\\X.SET", {}), -10);
}

// A new form whose set file is not named (the file dialog was cancelled)
// fails without touching the set file of the form opened before it.
TEST_F(FormFiles, AnUnnamedSetFileLeavesTheLastFormsSetFile) {
  kvtest::FormCells form;
  make_customer(form);
  do_Close();
  const std::string customer_set = get("CUST.SET");
  ASSERT_FALSE(customer_set.empty());
  // The second form's cells start 1920 bytes on, one whole form after the first, so cur_form and
  // FPT have to move together.
  cur_form = 1;
  FPT = 1920;
  // do_Create writes the set file's name into the form's cells, so each attempt starts from a
  // freshly laid out form.
  auto design_order = [&] {
    form.nulls().label(0, 0, "02").label(0, 3, std::string(13, '\x09')).field(2, 5, FLD_NUMKY_R, 5);
    form.label(23, 77, "02").finish();
  };
  for (const char *name : {"", "C:\\NODIR\\NEW.SET"}) {
    design_order();
    std::strcpy(dlg_file_name, name);
    records_flag = 0;
    EXPECT_EQ(do_Create(0), -1) << name;
    EXPECT_EQ(get("CUST.SET"), customer_set) << name;
  }
  // A placeholder that was made but could not be finished still goes.
  design_order();
  std::strcpy(dlg_file_name, "C:\\NEW.SET");
  // The open succeeds and the lock fails, so the file exists when do_Create gives up and has to be
  // removed. do_Setfile alone reports this failure as -8; do_Create returns -1.
  kv::dos::fail_call(kv::dos::Op::lock, 1, ERROR_LOCK_VIOLATION);
  EXPECT_EQ(do_Create(0), -1);
  kv::dos::reset_faults();
  EXPECT_FALSE(exists("NEW.SET"));
  EXPECT_EQ(get("CUST.SET"), customer_set);
}

TEST_F(FormFiles, RelationalReferenceOutOfRange) {
  kvtest::FormCells form;
  for (const char *ref : {"17", "00", "02"}) {
    form.nulls().label(0, 0, "02").label(0, 3, std::string(13, '\x09')).field(1, 0, FLD_ALPHA_L, 3);
    form.label(23, 77, ref).finish();
    EXPECT_EQ(create_files("C:\\REL.SET", {}), -3) << ref;
  }
}

TEST_F(FormFiles, DamagedSetFileAndDataFileHeader) {
  kvtest::FormCells form;
  make_customer(form);
  do_Close();
  // No NUL and no \x15 anywhere, so the list of names has no end to find.
  put("CUST.SET", std::string(300, 'x'));
  EXPECT_EQ(do_Count(), -2);
  EXPECT_STREQ(errfunc, "do_Count() : ");
  EXPECT_LT(do_Open(0), 0);

  // A good set file is put back first, so that the next refusals come from the data file's header
  // alone.
  put("CUST.SET", std::string("C:\\CUSTNO.IDX") + '\0' + "C:\\CUSTNAME.IDX" + '\0' + "C:\\CUST.DBF" + '\0' + '\x15');
  ASSERT_EQ(do_Open(0), 0);
  std::string dbf = get("CUST.DBF");
  dbf[12] = 0;  // rec_size 0
  dbf[13] = 0;
  put("CUST.DBF", dbf);
  // rdDBFhd reports the bad header as -2, while do_Open returns -1 for it under its own name in
  // errfunc.
  EXPECT_EQ(do_Open(0), -1);
  EXPECT_STREQ(errfunc, "do_Open() :");
  EXPECT_EQ(rdDBFhd(), -2);
  put("CUST.DBF", "\x03");
  EXPECT_EQ(rdDBFhd(), -2) << "a header cut short";
}

TEST_F(FormFiles, OverlongNamesNeverOverrunTheBuffers) {
  kvtest::FormCells form;
  design_customer(form);
  std::string long_name = "C:\\" + std::string(90, 'N') + ".SET";
  std::strncpy(dlg_file_name, long_name.c_str(), sizeof dlg_file_name - 1);
  records_flag = 0;
  EXPECT_LT(do_Create(0), 0);
  // A set file with a name longer than a keyList row.
  std::strcpy(dlg_file_name, "C:\\CUST.SET");
  ASSERT_EQ(do_Create(0), NEXT_INDEX_NAME);
  records_flag = 1;
  // The name fills the whole buffer up to its last byte, the longest the dialog can hand over; it
  // must be refused, not cut to fit.
  std::memset(dlg_file_name, 'I', sizeof dlg_file_name - 1);
  dlg_file_name[sizeof dlg_file_name - 1] = '\0';
  EXPECT_EQ(do_Create(0), -2);
  put("CUST.SET", std::string(100, 'L') + '\0' + "C:\\CUST.DBF" + '\0' + '\x15');
  EXPECT_EQ(do_Count(), -2);
}

}  // namespace
