// The fixture of the repair mode tests: a form taken into use on the
// headless display, insertions typed as a user types them, and one whose
// record write fails so that its index entry points one past the last
// record.
#pragma once

#include <kv/faults.h>

#include "../entry/entry_fixture.h"
#include "../records/tool_runner.h"

namespace repair_test {

using namespace entry_test;
using kv::dos::Op;

// Account form 1: a NumKy (R) number, the form's only key, and a name.
inline Layout account_form() {
  Layout f(1, 1);
  f.label(2, 1, "No:").field(2, 5, FLD_NUMKY_R, 5);
  f.label(3, 1, "Name:").field(3, 7, FLD_ALPHA_L, 10);
  return f;
}

// Form 1 of one key field at (2, 5) and, on the account form, a name.
class RepairBase : public EntryTest {
 protected:
  void open(const Layout &form) {
    make_shop({form}, {{"C:\\ACCT.SET", "C:\\ACCTNO.IDX"}});
    start();
    take_form(1);
  }
  void insert(const std::string &no, const std::string &name = "") {
    s().key(Key::Delete);
    type_at(2, 5, no);
    if (!name.empty()) type_at(3, 7, name);
    s().key(Key::F4);
    ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  }
  // Puts the entry key -> recno into the index file through a spare slot,
  // as a program that wrote the key and never its record would leave it.
  static void plant_entry(const char *index_file, const std::string &key, long recno) {
    constexpr int kSpare = _NFILE - 1;
    HFILE h = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen(index_file, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    const ISAM saved_cursor = RDBMS[kSpare];
    const INDEX saved_header = Korvane[kSpare];
    RDBMS[kSpare] = ISAM{};
    RDBMS[kSpare].Handle = h;
    ASSERT_EQ(read_index_header(h, &Korvane[kSpare]), 0);
    Korvane[kSpare].locked = h;
    // Keys fill their field: a left-aligned one is padded with blanks.
    std::string text = key;
    if (text.size() + 1 < Korvane[kSpare].Key_Len) text.resize(Korvane[kSpare].Key_Len - 1, ' ');
    EXPECT_EQ(avl_insert(kSpare, reinterpret_cast<unsigned char *>(text.data()), recno, 0), 0) << errfunc << errcde;
    DosClose(h);
    RDBMS[kSpare] = saved_cursor;
    Korvane[kSpare] = saved_header;
  }
  // The third insertion fails on its record write and leaves nothing
  // behind; then its key is planted in the index with record number 2, the
  // data file still holding two records.
  void insert_with_failed_record_write(const std::string &k1, const std::string &k2, const std::string &k3) {
    insert(k1, "ADAMS");
    s().key(Key::Delete);
    type_at(2, 5, k2);
    type_at(3, 7, "BAKER");
    kv::dos::reset_faults();
    s().key(Key::F4);
    ASSERT_TRUE(no_box());
    // The writes of one insertion into this index end with the record and
    // then the data file header.
    const unsigned long writes = kv::dos::call_count(Op::write);
    ASSERT_GE(writes, 3u);
    s().key(Key::Delete);
    type_at(2, 5, k3);
    type_at(3, 7, "CARTER");
    kv::dos::reset_faults();
    kv::dos::fail_call(Op::write, writes - 1, ERROR_WRITE_FAULT);
    s().key(Key::F4);
    const auto failed = box();
    EXPECT_EQ(failed.text, "Disk I/O error.");
    kv::dos::reset_faults();
    ASSERT_EQ(num_recs("ACCT.DBF"), 2u);
    ASSERT_EQ(entries("ACCTNO.IDX").size(), 2u) << "the failed insertion rolled back";
    expect_files_sound();
    plant_entry("C:\\ACCTNO.IDX", k3, 2);
    ASSERT_EQ(entries("ACCTNO.IDX").back().second, 2);
    expect_files_unsound();  // the entry leads past the last record
  }

  // `kvtool check` of form 1: every index sound and every entry leading to
  // a record of the data file that holds its key.
  void expect_files_sound() {
    const auto r = kvtest::run_kvtool(root().string(), "check C:\\SHOP.FRM 1");
    EXPECT_EQ(r.status, 0) << r.out;
  }
  void expect_files_unsound() {
    const auto r = kvtest::run_kvtool(root().string(), "check C:\\SHOP.FRM 1");
    EXPECT_NE(r.status, 0) << r.out;
  }
};

class Repair : public RepairBase {
 protected:
  void SetUp() override {
    RepairBase::SetUp();
    open(account_form());
  }
  void insert_with_failed_record_write() { RepairBase::insert_with_failed_record_write("00001", "00002", "00003"); }
};

}  // namespace repair_test
