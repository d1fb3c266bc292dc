// The repair keys beyond the look-up: F3 patches the looked-up record in
// place, F4 after End puts a missing entry back into the index of the
// form's last key field, and F7 on a key not looked up yet looks it up
// first and deletes it on the next F7.
#include "korvane_app.h"
#include "repair_fixture.h"

namespace {

using namespace entry_test;
using namespace repair_test;
using korvane::mode;
using korvane::TaskMode;

std::string status_row(const std::string &left, const std::string &done_at_32) {
  return left + std::string(32 - left.size(), ' ') + done_at_32;
}

TEST_F(Repair, PatchDbfOverwritesTheLookedUpRecord) {
  insert("00001", "ADAMS");
  insert("00002", "BAKER");
  s().key(Key::Delete);
  s().key(Key::F9);  // every key field blank: nothing looked up
  ASSERT_TRUE(no_box());
  s().key(Key::F3);
  EXPECT_EQ(box().text, "Find any key record first.");

  type_at(2, 5, "00001");
  type_at(3, 7, "ALDEN");
  s().key(Key::F9);  // record 0; the index's last key is record 1
  ASSERT_TRUE(no_box());
  EXPECT_EQ(k().text(24, 0, 36), "Index #: 0           Last index #: 1");
  s().key(Key::F3);  // Patch .DBF
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(mode(), TaskMode::kRepairPatchDbf);
  EXPECT_EQ(num_recs("ACCT.DBF"), 2u);
  expect_files_sound();

  s().key(Key::Esc);
  for (const auto &[no, name] : {std::pair{"00001", "ALDEN     "}, std::pair{"00002", "BAKER     "}}) {
    s().key(Key::Delete);
    type_at(2, 5, no);
    ctrl_f1();
    ASSERT_TRUE(no_box()) << s().open_message_box()->text;
    EXPECT_EQ(field(3, 7, 10), name);
  }
}

// An entry past the last record has no record to patch: nothing is written
// and the counts are shown, as Insert shows them when it cannot write.
TEST_F(Repair, PatchDbfOfAnEntryPastTheLastRecord) {
  insert_with_failed_record_write();
  const std::string before = get("ACCT.DBF");
  s().key(Key::F9);
  ASSERT_TRUE(no_box());
  s().key(Key::F3);
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(k().text(24, 0, 59), "Last exist index #: 2           Last exist .DBF record #: 1");
  EXPECT_EQ(get("ACCT.DBF"), before);
}

// The failed insertion leaves its code in errcde, a value that also means
// "the referential form number is asked for": the keys typed next still go
// into the fields, and the form file is not touched.
TEST_F(Repair, TypingAfterAFailedInsertGoesToTheFields) {
  insert_with_failed_record_write();
  const std::string form_file = get("SHOP.FRM");
  s().key(Key::Delete);
  type_at(2, 5, "00012");
  EXPECT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(field(2, 5, 5), "00012");
  s().key(Key::Enter);
  EXPECT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(get("SHOP.FRM"), form_file);
}

// F7 on a key the repair mode has not looked up: the look-up comes first
// and shows the entry with "<F7>Delete"; the second F7 deletes it.
TEST_F(Repair, DeleteIndexLooksTheKeyUpFirst) {
  insert_with_failed_record_write();
  // A search in the ready state finds record 0; the repair mode then
  // starts on blank fields.
  s().key(Key::Delete);
  type_at(2, 5, "00001");
  ctrl_f1();
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  s().key(Key::Delete);
  s().key(Key::F9);
  ASSERT_TRUE(no_box());

  type_at(2, 5, "00003");
  s().key(Key::F7);
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(mode(), TaskMode::kRepairStrayShown);
  EXPECT_EQ(k().text(24, 0, 59), "Exist index: 00003 Exist #:2          Last .DBF record #:1 ");
  EXPECT_EQ(k().text(24, 68, 10), "<F7>Delete");
  EXPECT_EQ(k().cell(24, 68).fg, rgb(CLR_YELLOW));
  EXPECT_EQ(entries("ACCTNO.IDX").size(), 3u);  // nothing deleted yet

  s().key(Key::F7);
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(k().text(24, 0, 33), "Back to index #: 1           done");
  EXPECT_EQ(entries("ACCTNO.IDX").size(), 2u);
  EXPECT_EQ(num_recs("ACCT.DBF"), 2u);
  expect_files_sound();
}

// The customer form: the number index (slot 0) and the name index (slot 1,
// the form's last key field).
class RepairCustomers : public RepairBase {
 protected:
  void SetUp() override {
    RepairBase::SetUp();
    make_customers_only();
    start();
    take_form(1);
  }
};

TEST_F(RepairCustomers, InsertIndexPutsBackAMissingEntry) {
  insert("00001", "ADAMS");
  insert("00002", "BAKER");
  // Record 1 loses its name entry: F9 on the name, F7.
  s().key(Key::Delete);
  type_at(3, 7, "BAKER");
  s().key(Key::F9);
  ASSERT_TRUE(no_box());
  s().key(Key::F7);
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  ASSERT_EQ(entries("CUSTNAME.IDX").size(), 1u);

  // The number's look-up, then End: the last key of the number index is
  // record 1's, the number the next F4 inserts under.
  s().key(Key::Delete);
  type_at(2, 5, "00002");
  s().key(Key::F9);
  ASSERT_TRUE(no_box());
  s().key(Key::End);
  ASSERT_TRUE(no_box());
  EXPECT_EQ(k().text(24, 0, 28), "Last index: 00002 Index #: 1");
  EXPECT_EQ(k().text(24, 64, 16), "<F4>Insert index");

  // F4 on the number, not the form's last key field: nothing is inserted.
  type_at(2, 5, "00002");
  s().key(Key::F4);
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(mode(), TaskMode::kRepairInsertKey);
  EXPECT_EQ(k().text(24, 0, 36), status_row("Repair new index # : 1", "done"));
  EXPECT_EQ(k().text(24, 67, 13), "<Insert> .DBF");
  EXPECT_EQ(entries("CUSTNO.IDX").size(), 2u);
  EXPECT_EQ(entries("CUSTNAME.IDX").size(), 1u);

  // F4 on the name, the last key field: its entry for record 1 goes in.
  s().key(Key::Delete);
  type_at(3, 7, "BAKER");
  s().key(Key::F4);
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(k().text(24, 0, 36), status_row("Repair new index #: 1", "done"));
  EXPECT_EQ(k().text(24, 50, 17), "<F4>Insert index|");
  EXPECT_EQ(k().cell(24, 50).fg, rgb(CLR_CYAN));
  EXPECT_EQ(k().text(24, 67, 13), "<Insert> .DBF");
  const auto names = entries("CUSTNAME.IDX");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1], (std::pair<std::string, long>{"BAKER     ", 1}));
  expect_files_sound();

  s().key(Key::Esc);
  s().key(Key::Delete);
  type_at(3, 7, "BAKER");
  ctrl_f1();
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(field(2, 5, 5), "00002");
}

}  // namespace
