// Drive C: with a table file named C:\T.OOP, and readers of its bytes.
#pragma once

#include <gtest/gtest.h>
#include <korvane/status.h>
#include <korvane/table.h>

#include <cstring>
#include <string>

#include "../forms/drive_fixture.h"

namespace kvtest {

// Creates (or opens) the table file tbl_name names and writes a fresh
// 10 x 10 table into it, as Table-Alloc does.
inline void allocate_table_file() {
  ULONG action = 0;
  ASSERT_EQ(
      DosOpen(tbl_name, &tbl_handle, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
      NO_ERROR);
  ASSERT_EQ(tbl_alloc(0, TBL_GROUPS, TBL_PER_GROUP), 0);
  DosClose(tbl_handle);
  tbl_handle = 0;
}

class TableTest : public DriveC {
 protected:
  void SetUp() override {
    DriveC::SetUp();
    std::strcpy(tbl_name, "C:\\T.OOP");
  }
  void TearDown() override {
    if (tbl_handle != 0) DosClose(tbl_handle);
    tbl_handle = 0;
    DriveC::TearDown();
  }

  // Creates T.OOP and writes a fresh 10 x 10 table into it.
  void allocate() { allocate_table_file(); }

  static long word(const std::string &bytes, std::size_t at) {
    unsigned long v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return static_cast<long>(static_cast<std::int32_t>(v));
  }
  static void put_word(std::string &bytes, std::size_t at, long value) {
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<std::size_t>(i)] =
          static_cast<char>((static_cast<unsigned long>(value) >> (8 * i)) & 0xFF);
  }
  static std::size_t element_at(long k) { return 84 + static_cast<std::size_t>(k - 1) * 124; }
};

}  // namespace kvtest
