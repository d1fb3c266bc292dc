// The form file: exact bytes written by form_wr, form_rd reading them back,
// unwritten and short slots, and the status of every failing step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drive_fixture.h"
#include "form_fixture.h"
#include "states_print.h"

namespace {

using kv::dos::Op;

class FormFile : public kvtest::DriveC {
 protected:
  void SetUp() override {
    DriveC::SetUp();
    // fmname is global and a test may fill it without a terminator, so it is set again before each
    // test.
    std::strcpy(fmname, "C:\\TEST.FRM");
  }
  // form_fpt turns form_number into FPT, the byte offset of the form's slot: 1920 bytes a slot, so
  // form 3 starts at 2 * 1920 = 3840.
  void select(int n) {
    form_number = n;
    form_fpt();
  }
  // A small designed form: a number, a key field over a row break, labels.
  void design() {
    // The field at (4, 70) ends in column 78, the last of its row, and (5, 0) is the next cell, so
    // the two make one run of 11 cells, 386 to 396.
    form.nulls()
        .label(0, 0, "03")
        .label(0, 3, "C:\\DATA\\CUSTOMER.IDX")
        .label(2, 1, "Name:")
        .field(2, 7, FLD_ALPNAMEKY, 20)
        .field(4, 70, FLD_NUM_R, 9)
        .field(5, 0, FLD_NUM_R, 2)
        .label(23, 77, "03");
  }
  // Its constructor points the cell buffers at it; a FormCells made later in a test takes them
  // over, so form_rd fills that one and not the designed form.
  kvtest::FormCells form;
};

TEST_F(FormFile, SlotOffsets) {
  select(17);
  EXPECT_EQ(FPT, 30720);
  select(2);
  EXPECT_EQ(FPT, 1920);
  select(0);
  EXPECT_EQ(FPT, 1920) << "numbers outside 1..17 leave FPT";
  select(18);
  EXPECT_EQ(FPT, 1920);
}

TEST_F(FormFile, WrittenBytesAndReadBack) {
  put("TEST.FRM", "");
  design();
  select(3);
  ASSERT_EQ(form_wr(0), 0);
  const std::string file = get("TEST.FRM");
  ASSERT_EQ(file.size(), 3u * 1920u);
  for (int r = 0; r < 24; ++r) {
    const std::string row = file.substr(3840 + static_cast<std::size_t>(r) * 80, 80);
    EXPECT_EQ(row.substr(0, 79), std::string(wbuf + r * 79, 79)) << "row " << r;
    // A row has 80 bytes in the file but 79 cells in the buffer. The extra byte repeats the first
    // cell of the next row, so for row 4 it is the field code at (5, 0); the last row gets a
    // blank.
    const char spare = r < 23 ? wbuf[(r + 1) * 79] : ' ';
    EXPECT_EQ(row[79], spare) << "byte 79 of row " << r;
  }
  // Copied before loaded is made, because that moves wbuf to other cells.
  const std::string designed(wbuf, 1896);

  kvtest::FormCells loaded;
  ASSERT_EQ(form_rd(0), 0);
  EXPECT_EQ(std::string(wbuf, 1896), designed);
  EXPECT_EQ(std::string(temp_buffer, 1896), designed);
  EXPECT_EQ(form_has_fields, 1);
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kReady);
  // The marker follows the last field cell (5, 1).
  EXPECT_EQ(eod_row, 5);
  EXPECT_EQ(eod_col, 2);
  for (int i = 0; i < 1896; ++i)
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(wdbuf[i])), i == 5 * 79 + 2 ? 0x15 : 0x20) << i;
}

TEST_F(FormFile, UnwrittenSlotReadsAsBlankLabels) {
  put("TEST.FRM", std::string(1920, '\x0D'));
  select(5);
  kvtest::FormCells loaded;
  // Form 5 starts at byte 7680, past the 1920 bytes of this file. The 0x11 filling shows that the
  // blanks come from form_rd and not from the fixture.
  std::memset(wbuf, 0x11, 1896);
  ASSERT_EQ(form_rd(0), 0);
  EXPECT_EQ(std::string(wbuf, 1896), std::string(1896, ' '));
  EXPECT_EQ(form_has_fields, 0);
  EXPECT_EQ(eod_row, 23);
  EXPECT_EQ(eod_col, 77);
  EXPECT_EQ(static_cast<unsigned char>(wdbuf[23 * 79 + 77]), END_OF_DATA);
}

// A file cut inside a field: the bytes past its end are blanks, not copies of
// the last byte read, so the field does not grow.
TEST_F(FormFile, ShortFileReadsBlanksPastItsEnd) {
  // The field takes cells 10 to 14 of row 0 and the file ends there, so the marker belongs in cell
  // 15.
  std::string bytes(15, '\0');
  std::memset(bytes.data() + 10, FLD_ALPHA_L, 5);
  put("TEST.FRM", bytes);
  select(1);
  kvtest::FormCells loaded;
  ASSERT_EQ(form_rd(0), 0);
  EXPECT_EQ(loaded.type_at(0, 14), FLD_ALPHA_L);
  EXPECT_EQ(loaded.type_at(0, 15), ' ');
  EXPECT_EQ(eod_row, 0);
  EXPECT_EQ(eod_col, 15);
}

TEST_F(FormFile, SpareByteOfARowIsIgnored) {
  std::string bytes(1920, ' ');
  bytes[79] = static_cast<char>(FLD_ALPHA_L);  // byte 79 of row 0
  put("TEST.FRM", bytes);
  select(1);
  kvtest::FormCells loaded;
  ASSERT_EQ(form_rd(0), 0);
  // Cell (1, 0) is index 79 in the buffer but byte 80 in the file; if the spare byte were not
  // skipped, it would take the field code.
  EXPECT_EQ(loaded.type_at(1, 0), ' ');
  EXPECT_EQ(form_has_fields, 0);
}

TEST_F(FormFile, MissingFileIsNotCreated) {
  kvtest::FormCells loaded;
  EXPECT_EQ(form_rd(0), -1);
  EXPECT_EQ(errcde, -1);
  EXPECT_EQ(form_wr(0), -1);
  EXPECT_FALSE(exists("TEST.FRM"));
}

struct Injected {
  Op op;
  unsigned long nth;
  int expected;
};

class FormFileFaults : public FormFile, public ::testing::WithParamInterface<Injected> {};

TEST_P(FormFileFaults, ReadAndWriteReportTheFailingStep) {
  put("TEST.FRM", std::string(1920, ' '));
  design();
  const Injected c = GetParam();
  kv::dos::fail_call(c.op, c.nth, ERROR_ACCESS_DENIED);
  EXPECT_EQ(form_wr(0), c.expected);
  EXPECT_EQ(errcde, c.expected);
  kv::dos::fail_call(c.op, c.nth, ERROR_ACCESS_DENIED);
  EXPECT_EQ(form_rd(0), c.expected);
  kv::dos::reset_faults();
  EXPECT_EQ(form_rd(0), 0) << "nothing stays locked after a failure";
}

// Both seeks give -2: the code tells the kind of step, not which call of it failed.
INSTANTIATE_TEST_SUITE_P(Steps, FormFileFaults,
                         ::testing::Values(Injected{Op::open, 1, -1}, Injected{Op::seek, 1, -2},
                                           Injected{Op::lock, 1, -3}, Injected{Op::seek, 2, -2},
                                           Injected{Op::unlock, 1, -4}));

// The transfer is a different Op for form_wr and form_rd, so it does not fit the table above,
// where one Op serves both.
TEST_F(FormFile, FailedTransferIsReported) {
  put("TEST.FRM", std::string(1920, ' '));
  design();
  kv::dos::fail_call(Op::write, 1, ERROR_DISK_FULL);
  EXPECT_EQ(form_wr(0), -5);
  kv::dos::fail_call(Op::read, 1, ERROR_READ_FAULT);
  EXPECT_EQ(form_rd(0), -5);
}

TEST_F(FormFile, UnterminatedFileNameFails) {
  std::memset(fmname, 'A', sizeof fmname);
  kvtest::FormCells loaded;
  EXPECT_EQ(form_rd(0), -1);
}

}  // namespace
