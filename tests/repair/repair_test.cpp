// The index repair mode end to end: an index entry that points one past the
// last record (planted through the library, as a program that wrote the key
// and never its record would leave it; a failed insertion itself now rolls
// back); the repair mode shows it and mends it by writing the record or by
// deleting the entry, after which the files check sound.
#include "repair_fixture.h"
#include "states_print.h"

namespace {

using namespace entry_test;
using namespace repair_test;
using kv::dos::Op;

TEST_F(Repair, InsertWritesTheMissingRecord) {
  insert_with_failed_record_write();
  // The form still holds the failed record's data; F9 looks its key up.
  s().key(Key::F9);
  ASSERT_TRUE(no_box());
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kRepairLookUp);
  EXPECT_EQ(k().text(25, 25, 55), "<F9>Repair index system mode|<Esc>Quit|<F7>Delete index");
  EXPECT_EQ(k().text(26, 14, 66), "<F1>Search|<End>Last|<F4>Insert index|<Insert> .DBF|<F3>Patch .DBF");
  EXPECT_EQ(k().cell(25, 30).bg, rgb(CLR_PINK));
  // The entry, its record number, and one lower the last record of the file.
  EXPECT_EQ(k().text(24, 0, 59), "Exist index: 00003 Exist #:2          Last .DBF record #:1 ");
  EXPECT_EQ(k().text(24, 66, 13), "<End>Last key");

  s().key(Key::Insert);  // Insert .DBF
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(k().text(24, 0, 38), "Repair .DBF record #: 2           done");
  EXPECT_EQ(num_recs("ACCT.DBF"), 3u);
  expect_files_sound();

  s().key(Key::Esc);
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kReady);
  s().key(Key::Delete);
  type_at(2, 5, "00003");
  ctrl_f1();
  ASSERT_TRUE(no_box());
  EXPECT_EQ(field(3, 7, 10), "CARTER    ");
}

TEST_F(Repair, DeleteIndexRemovesTheStrayEntryAndKeepsTheCount) {
  insert_with_failed_record_write();
  s().key(Key::F9);
  ASSERT_TRUE(no_box());
  s().key(Key::F7);  // Delete index
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(k().text(24, 0, 33), "Back to index #: 1           done");
  EXPECT_EQ(entries("ACCTNO.IDX").size(), 2u);
  EXPECT_EQ(num_recs("ACCT.DBF"), 2u);
  expect_files_sound();
}

// After the repair the failed insertion is over: the next F4 inserts the
// form's data as a new record, keys and all. `records` is the count after it.
class RepairThenInsert : public Repair {
 protected:
  void repair_then_insert(Key repair, unsigned long records) {
    insert_with_failed_record_write();
    s().key(Key::F9);
    ASSERT_TRUE(no_box());
    s().key(repair);
    ASSERT_TRUE(no_box()) << s().open_message_box()->text;
    s().key(Key::Esc);
    ASSERT_EQ(korvane::mode(), korvane::TaskMode::kReady);
    insert("00004", "DAVIS");
    EXPECT_EQ(num_recs("ACCT.DBF"), records);
    EXPECT_EQ(entries("ACCTNO.IDX").back(), (std::pair<std::string, long>{"00004", records - 1}));
    expect_files_sound();
    s().key(Key::Delete);
    type_at(2, 5, "00004");
    ctrl_f1();
    ASSERT_TRUE(no_box());
    EXPECT_EQ(field(3, 7, 10), "DAVIS     ");
  }
};

TEST_F(RepairThenInsert, AfterInsertDbf) { repair_then_insert(Key::Insert, 4); }
// The count is unchanged, so the old insertion's record number would still
// fit; its keys are gone all the same.
TEST_F(RepairThenInsert, AfterDeleteIndex) { repair_then_insert(Key::F7, 3); }

TEST_F(Repair, DeletingAnEntryOfAnExistingRecordKeepsTheCount) {
  insert("00001", "ADAMS");
  insert("00002", "BAKER");
  s().key(Key::Delete);
  type_at(2, 5, "00001");
  s().key(Key::F9);  // the key of record 0; the index's last key is record 1
  ASSERT_TRUE(no_box());
  EXPECT_EQ(k().text(24, 0, 36), "Index #: 0           Last index #: 1");
  s().key(Key::F7);
  ASSERT_TRUE(no_box());
  EXPECT_EQ(entries("ACCTNO.IDX").size(), 1u);
  // Writing the deleted entry's number (0) as the count would let the next
  // record take the number of one that exists.
  EXPECT_EQ(num_recs("ACCT.DBF"), 2u);
}

TEST_F(Repair, LastKeyAndTheMessagesOfTheResults) {
  insert("00001", "ADAMS");
  insert("00002", "BAKER");
  s().key(Key::Delete);
  s().key(Key::F9);  // every key field blank: nothing to look up
  ASSERT_TRUE(no_box());
  s().key(Key::End);  // no key found yet
  const auto first = box();
  EXPECT_EQ(first.text, "Find any key record first.");
  EXPECT_EQ(first.title, "Ctrl-F1 or Alt-F1");
  // F4 and F7 with every key field blank end at once with the counts.
  s().key(Key::F4);
  ASSERT_TRUE(no_box());
  EXPECT_EQ(k().text(24, 0, 59), "Last exist index #: 0           Last exist .DBF record #: 1");

  type_at(2, 5, "00009");
  ctrl_f1();  // a search key in the repair mode is a look-up
  const auto missing = box();
  EXPECT_EQ(missing.text, "Key record could not be found.");
  EXPECT_EQ(missing.title, "00009");

  s().key(Key::Delete);
  type_at(2, 5, "00002");
  ctrl_f1();
  ASSERT_TRUE(no_box());
  EXPECT_EQ(k().text(24, 0, 12), "Last index: ");
  EXPECT_EQ(k().text(24, 12, 5), "00002");
  EXPECT_EQ(k().text(24, 17, 11), " Index #: 1");
  EXPECT_EQ(k().text(24, 67, 13), "<End>Last key");
  EXPECT_EQ(k().cell(24, 67).fg, rgb(CLR_YELLOW));

  // Insert when the last index number is not one past the last record:
  // nothing is written.
  s().key(Key::Insert);
  ASSERT_TRUE(no_box());
  EXPECT_EQ(k().text(24, 0, 59), "Last exist index #: 2           Last exist .DBF record #: 1");
  EXPECT_EQ(num_recs("ACCT.DBF"), 2u);

  // End, then Insert index of a unique key that is there already.
  korvane::set_mode(korvane::TaskMode::kRepairLookUp);
  s().key(Key::End);
  ASSERT_TRUE(no_box());
  EXPECT_EQ(field(2, 5, 5), "     ");  // End clears the fields
  type_at(2, 5, "00002");
  s().key(Key::F4);
  const auto dup = box();
  EXPECT_EQ(dup.text, "Duplicate key values are not allowed.");
  EXPECT_EQ(dup.title, "00002");
  EXPECT_EQ(entries("ACCTNO.IDX").size(), 2u);
}

// A key as wide as a key field may be: the texts that show it keep to the
// status row and the repair still works.
TEST_F(RepairBase, LongKeysKeepToTheStatusRow) {
  Layout form(1, 1);
  form.label(2, 1, "Key:").field(2, 5, FLD_ALPKY_L, 70).field(3, 7, FLD_ALPHA_L, 10);
  open(form);
  const std::string a(70, 'A'), b(70, 'B'), c(70, 'C');
  insert_with_failed_record_write(a, b, c);
  s().key(Key::F9);
  ASSERT_TRUE(no_box());
  EXPECT_EQ(k().text(24, 0, 49), "Exist index #: 2           Last .DBF record #: 1 ");
  EXPECT_EQ(k().text(24, 65, 13), "<End>Last key");
  EXPECT_EQ(k().text(25, 0, 25), std::string(25, ' '));  // nothing ran over into the next row
  s().key(Key::End);
  ASSERT_TRUE(no_box());
  EXPECT_EQ(k().text(24, 0, 16), "Last index #: 2 ");
  type_at(2, 5, c);
  type_at(3, 7, "CARTER");
  s().key(Key::F9);
  s().key(Key::Insert);
  ASSERT_TRUE(no_box());
  EXPECT_EQ(num_recs("ACCT.DBF"), 3u);
  expect_files_sound();
}

// A key of 20 characters is the longest whose texts keep to the row with
// its hint: the record counts then reach into "<End>Last key", which goes
// as a whole rather than leave its end behind the number.
TEST_F(RepairBase, ATextOverAHintLeavesNoHalfOfIt) {
  Layout form(1, 1);
  form.label(2, 1, "Key:").field(2, 5, FLD_ALPKY_L, 20).field(3, 7, FLD_ALPHA_L, 10);
  open(form);
  insert_with_failed_record_write("Adams", "Baker", "Carter");
  s().key(Key::F9);
  ASSERT_TRUE(no_box());
  EXPECT_EQ(k().text(24, 0, 73), "Exist index: Carter               Exist #:2          Last .DBF record #:1");
  for (int col = 73; col <= 79; ++col) EXPECT_EQ(k().cell(24, col).ch, ' ') << col;
}

}  // namespace

namespace {

// The customer form with its two order forms: Insert .DBF writes the
// missing record of the base form, then of each related form in turn (F3).
TEST_F(RepairBase, InsertWritesTheRecordOfEveryRelatedForm) {
  make_shop({customer_form(), order_form(2, "Orders"), order_form(3, "Notes")},
            {{"C:\\CUST.SET", "C:\\CUSTNO.IDX", "C:\\CUSTNAME.IDX"}, {"C:\\ORDER.SET"}, {"C:\\NOTE.SET"}});
  start();
  take_form(1, {1, 1, 1});
  auto insert_set = [&](const std::string &no, const std::string &name, bool fail_record_write, unsigned long &writes) {
    s().key(Key::Delete);
    fill_customer(no, name, "TOWN");
    kv::dos::reset_faults();
    if (fail_record_write) kv::dos::fail_call(Op::write, writes - 1, ERROR_WRITE_FAULT);
    s().key(Key::F4);
    if (fail_record_write) return;
    writes = kv::dos::call_count(Op::write);
    for (const char *item : {"HAMMER", "CASH"}) {
      type_at(2, 7, item);
      s().key(Key::F4);
    }
  };
  unsigned long writes = 0;
  insert_set("00001", "ADAMS", false, writes);
  insert_set("00002", "BAKER", false, writes);
  ASSERT_TRUE(no_box());
  insert_set("00003", "CARTER", true, writes);
  EXPECT_EQ(box().text, "Disk I/O error.");
  kv::dos::reset_faults();
  ASSERT_EQ(num_recs("CUST.DBF"), 2u);
  ASSERT_EQ(num_recs("ORDER.DBF"), 2u);
  ASSERT_EQ(entries("CUSTNO.IDX").size(), 2u) << "the failed insertion rolled back";
  plant_entry("C:\\CUSTNO.IDX", "00003", 2);
  plant_entry("C:\\CUSTNAME.IDX", "CARTER    ", 2);

  s().key(Key::F9);
  ASSERT_TRUE(no_box());
  s().key(Key::Insert);  // the customer's record, then form 2 to fill in
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(num_recs("CUST.DBF"), 3u);
  EXPECT_EQ(wbuf[1], '2');
  EXPECT_EQ(k().text(24, 57, 23), "<F3>Insert continue....");
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kRepairInsertDbf);
  type_at(2, 7, "SAW");
  s().key(Key::F3);
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(num_recs("ORDER.DBF"), 3u);
  EXPECT_EQ(wbuf[1], '3');
  type_at(2, 7, "CREDIT");
  s().key(Key::F3);
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(num_recs("NOTE.DBF"), 3u);
  EXPECT_EQ(wbuf[1], '1');  // back on the base form
  EXPECT_EQ(k().text(24, 0, 38), "Repair .DBF record #: 2           done");
  for (int form = 1; form <= 3; ++form) {
    const auto r = kvtest::run_kvtool(root().string(), "check C:\\SHOP.FRM " + std::to_string(form));
    EXPECT_EQ(r.status, 0) << r.out;
  }

  // The repaired set is found and walked like any other.
  s().key(Key::Esc);
  s().key(Key::Delete);
  type_at(3, 7, "CARTER");
  ctrl_f1();
  ASSERT_TRUE(no_box());
  s().key(Key::Insert);
  EXPECT_EQ(k().text(2, 7, 8), "SAW     ");
}

}  // namespace
