// Data entry end to end: a form taken into use from the form list, records
// inserted, found by either key, updated and deleted, with the messages a
// user sees on the way.
#include <kv/faults.h>

#include "entry_fixture.h"
#include "states_print.h"

namespace {

using namespace entry_test;

class Records : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    make_customers_only();
    start();
    take_form(1);
  }
  void insert(const std::string &no, const std::string &name, const std::string &city) {
    s().key(Key::Delete);
    fill_customer(no, name, city);
    s().key(Key::F4);
    ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  }
  void search_number(const std::string &no) {
    s().key(Key::Delete);
    type_at(2, 5, no);
    ctrl_f1();
  }
};

TEST_F(Records, TakingTheFormIntoUseShowsTheKeyHelp) {
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kProtected);
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kReady);
  EXPECT_EQ(k().text(26, 0, 77), "<Ctrl F1>Search <F2>Index listing <F3>Update <F4>Insert <F7>Delete <F9>Repair");
  EXPECT_EQ(k().cell(26, 0).fg, rgb(CLR_BLUE));
  EXPECT_EQ(k().cursor().row, 2);  // on the first field
  EXPECT_EQ(k().cursor().col, 5);
}

TEST_F(Records, InsertSearchUpdateDelete) {
  insert("00001", "ADAMS", "BATH");
  insert("00002", "BAKER", "LEEDS");
  insert("00003", "CARTER", "YORK");
  EXPECT_EQ(num_recs("CUST.DBF"), 3u);
  const auto numbers = entries("CUSTNO.IDX");
  ASSERT_EQ(numbers.size(), 3u);
  EXPECT_EQ(numbers[1], (std::pair<std::string, long>{"00002", 1}));  // record 1

  // The second key field, the first left blank: the name index.
  s().key(Key::Delete);
  type_at(3, 7, "BAKER");
  ctrl_f1();
  ASSERT_TRUE(no_box());
  EXPECT_EQ(field(2, 5, 5), "00002");
  EXPECT_EQ(field(4, 7, 8), "LEEDS   ");
  EXPECT_EQ(k().cell(2, 5).bg, rgb(CLR_CYAN));
  EXPECT_EQ(k().cell(4, 7).bg, rgb(CLR_WHITE));
  EXPECT_EQ(k().text(26, 0, 77), "<Ctrl F1>,<F2,Insert>Search <PageDown>Next <PageUp>Prev <Home>First <End>Last");
  EXPECT_NE(k().text(0, 67, 13), "<Last record>");

  // The last record of the data file says so on the head line.
  search_number("00003");
  EXPECT_EQ(field(3, 7, 10), "CARTER    ");
  EXPECT_EQ(k().text(0, 67, 13), "<Last record>");
  EXPECT_EQ(k().cell(0, 67).bg, rgb(CLR_DARKCYAN));

  // Update: the shown record takes the new city.
  type_at(4, 7, "HULL    ");
  s().key(Key::F3);
  ASSERT_TRUE(no_box());
  // The form drawn again covers the head line's text, its last cell (past
  // the form's 79 columns) too.
  EXPECT_EQ(k().text(0, 67, 13), std::string(13, ' '));
  search_number("00003");
  EXPECT_EQ(field(4, 7, 8), "HULL    ");

  // Delete: no key leads to the record any more; the count stays.
  s().key(Key::F7);
  ASSERT_TRUE(no_box());
  EXPECT_EQ(entries("CUSTNO.IDX").size(), 2u);
  EXPECT_EQ(entries("CUSTNAME.IDX").size(), 2u);
  EXPECT_EQ(num_recs("CUST.DBF"), 3u);
  search_number("00003");
  const auto missing = box();
  EXPECT_EQ(missing.text, "Key record could not be found.");
  EXPECT_EQ(missing.title, "00003");
  EXPECT_EQ(missing.style, static_cast<ULONG>(MB_OK | MB_ERROR));
  // A second F7 has no found record.
  s().key(Key::F7);
  EXPECT_EQ(box().text, "Find any key record first.");
}

// A record read the system refuses is reported; the fields keep what was
// typed instead of passing for the record.
TEST_F(Records, ARefusedRecordReadIsReported) {
  insert("00001", "ADAMS", "BATH");
  insert("00002", "BAKER", "LEEDS");
  search_number("00002");
  ASSERT_TRUE(no_box());
  // The record is the last thing a search reads: count one search's reads,
  // then make the last read of the same search fail.
  const unsigned long before = kv::dos::call_count(kv::dos::Op::read);
  search_number("00002");
  ASSERT_TRUE(no_box());
  const unsigned long reads = kv::dos::call_count(kv::dos::Op::read) - before;
  ASSERT_GT(reads, 0u);
  s().key(Key::Delete);
  type_at(2, 5, "00002");
  kv::dos::fail_call(kv::dos::Op::read, reads, ERROR_READ_FAULT);
  ctrl_f1();
  const auto failed = box();
  EXPECT_EQ(failed.text, "Error: read failed.");
  EXPECT_EQ(failed.style, static_cast<ULONG>(MB_OK | MB_ERROR));
  EXPECT_EQ(field(3, 7, 8), "        ") << "the name of record 00002 must not appear";
  kv::dos::reset_faults();
  search_number("00002");
  ASSERT_TRUE(no_box());
  EXPECT_EQ(field(3, 7, 8), "BAKER   ");
}

// A journal that cannot be trusted (here one that starts as a journal and
// holds nothing of one) is refused, and the message names it and says what
// to do, not that another program has the file. Nothing of the form
// changes; once it is set aside the record goes in.
TEST_F(Records, AnUntrustedJournalIsNamedWithWhatToDo) {
  insert("00001", "ADAMS", "BATH");
  const std::string data = get("CUST.DBF");
  put("CUST.DBF.JNL", "KVJ1" + std::string(40, '\x5A'));
  s().key(Key::Delete);
  fill_customer("00002", "BAKER", "LEEDS");
  s().key(Key::F4);
  const auto refused = box();
  EXPECT_NE(refused.text.find("CUST.DBF.JNL"), std::string::npos) << refused.text;
  EXPECT_EQ(refused.text.find("in use"), std::string::npos) << refused.text;
  EXPECT_EQ(refused.title, "Damaged journal: run kvtool recover");
  EXPECT_EQ(refused.style, static_cast<ULONG>(MB_OK | MB_ERROR));
  EXPECT_EQ(get("CUST.DBF"), data);
  std::filesystem::rename(host("CUST.DBF.JNL"), host("CUST.DBF.JNL.SET-ASIDE"));
  insert("00002", "BAKER", "LEEDS");
  search_number("00002");
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(field(3, 7, 8), "BAKER   ");
}

TEST_F(Records, DuplicateAndEmptyKeysAreRefused) {
  insert("00002", "BAKER", "LEEDS");
  s().key(Key::Delete);
  fill_customer("00002", "DUPONT", "PARIS");
  s().key(Key::F4);
  const auto dup = box();
  EXPECT_EQ(dup.text, "Duplicate key values are not allowed.");
  EXPECT_EQ(dup.title, "00002");
  EXPECT_EQ(dup.style, static_cast<ULONG>(MB_OK | MB_ERROR));
  EXPECT_EQ(num_recs("CUST.DBF"), 1u);
  EXPECT_EQ(entries("CUSTNAME.IDX").size(), 1u);  // nothing written for the name either

  s().key(Key::Delete);
  fill_customer("00005", "", "LEEDS");
  s().key(Key::F4);
  const auto missing = box(MBID_ENTER);  // its one button
  EXPECT_EQ(missing.text, "Please enter your key.");
  EXPECT_EQ(missing.title, "Missing:");
  EXPECT_EQ(missing.style, static_cast<ULONG>(MB_ENTER | MB_QUERY));
  EXPECT_EQ(num_recs("CUST.DBF"), 1u);

  // A name key may repeat: the same name under another number is taken.
  s().key(Key::Delete);
  fill_customer("00006", "BAKER", "DERBY");
  s().key(Key::F4);
  EXPECT_TRUE(no_box());
  EXPECT_EQ(num_recs("CUST.DBF"), 2u);
}

TEST_F(Records, EntryChecksStopTheInsert) {
  struct Case {
    std::string no, name, city, text;
  };
  const Case cases[] = {
      {"00007", "B4KER", "LEEDS", "Entry must be alphabetic types."},
      {"0007x", "BAKER", "LEEDS", "Entry must be numeric type."},
      {"00007", "BAKER", "LEEDS1", "Entry must be alphabetic types."},
  };
  for (const Case &c : cases) {
    s().key(Key::Delete);
    fill_customer(c.no, c.name, c.city);
    s().key(Key::F4);
    const auto refused = box();
    EXPECT_EQ(refused.text, c.text) << c.no << " " << c.name << " " << c.city;
    EXPECT_EQ(refused.title, "Error: different type.");
  }
  EXPECT_EQ(num_recs("CUST.DBF"), 0u);
}

TEST_F(Records, CommandsThatNeedAFoundRecord) {
  // PageDown before any search only homes the cursor.
  cur_row = 4;
  cur_col = 9;
  s().key(Key::PageDown);
  EXPECT_TRUE(no_box());
  EXPECT_EQ(k().cursor().row, 2);
  EXPECT_EQ(k().cursor().col, 5);

  ctrl_f1();  // every key field blank
  const auto blank = box();
  EXPECT_EQ(blank.text, "Find any key record first.");
  EXPECT_EQ(blank.title, "Ctrl-F1 or Alt-F1");
  EXPECT_EQ(blank.style, static_cast<ULONG>(MB_OK | MB_INFORMATION));

  s().key(Key::F3);  // no record found yet
  EXPECT_EQ(box().text, "Find any key record first.");
  s().key(Key::F7);
  EXPECT_EQ(box().text, "Find any key record first.");
}

TEST_F(Records, BrowseInKeyOrder) {
  for (const char *no : {"4", "1", "5", "3", "2"})
    insert(std::string("0000") + no, std::string("N") + static_cast<char>('A' + (*no - '1')), "TOWN");
  search_number("00003");
  EXPECT_EQ(field(3, 7, 2), "NC");
  s().key(Key::PageDown);
  EXPECT_EQ(field(2, 5, 5), "00004");
  s().key(Key::PageDown);
  EXPECT_EQ(field(2, 5, 5), "00005");
  s().key(Key::PageUp);
  s().key(Key::PageUp);
  s().key(Key::PageUp);
  EXPECT_EQ(field(2, 5, 5), "00002");
  s().key(Key::Home);
  EXPECT_EQ(field(2, 5, 5), "00001");
  s().key(Key::PageUp);  // before the first: nothing new
  EXPECT_EQ(field(2, 5, 5), "00001");
  s().key(Key::End);
  EXPECT_EQ(field(2, 5, 5), "00005");
  EXPECT_EQ(field(3, 7, 2), "NE");
  EXPECT_EQ(RDBMS[cur_index].endfg, 0u);  // record 2 is not the last of the file
  EXPECT_TRUE(no_box());

  // After the last key, PageDown empties the fields for a new record.
  s().key(Key::PageDown);
  EXPECT_EQ(field(2, 5, 5), "     ");
  EXPECT_EQ(field(3, 7, 10), "          ");
  s().key(Key::PageDown);  // and the browse is over until the next search
  EXPECT_EQ(box().text, "Find any key record first.");
}

TEST_F(Records, ClearEmptiesTheFields) {
  insert("00001", "ADAMS", "BATH");
  search_number("00001");
  EXPECT_EQ(korvane::pending(), korvane::PendingCommand::kSearch);
  s().key(Key::Delete);
  EXPECT_EQ(korvane::pending(), korvane::PendingCommand::kCleared);
  EXPECT_EQ(field(3, 7, 10), "          ");
  EXPECT_EQ(k().text(26, 0, 9), "<Ctrl F1>");
  // A click in the ready state searches again.
  type_at(3, 7, "ADAMS");
  k().click(10, 40);
  EXPECT_EQ(field(4, 7, 8), "BATH    ");
}

TEST_F(Records, AFailedNodeReadEndsTheBrowseWithItsMessage) {
  insert("00001", "ADAMS", "BATH");
  insert("00002", "BAKER", "LEEDS");
  search_number("00001");
  // End reads the index header, then the rightmost leaf: its lock fails.
  kv::dos::reset_faults();
  kv::dos::fail_call(kv::dos::Op::lock, 2, ERROR_LOCK_VIOLATION);
  s().key(Key::End);
  const auto failed = box();
  EXPECT_EQ(failed.text, "Error: lock failed.");
  EXPECT_EQ(failed.title, "C:\\CUST.DBF");
  EXPECT_EQ(failed.style, static_cast<ULONG>(MB_OK | MB_ERROR));
  EXPECT_EQ(field(2, 5, 5), "00001");  // the shown record stays
  kv::dos::reset_faults();
  s().key(Key::End);
  EXPECT_EQ(field(2, 5, 5), "00002");
}

}  // namespace
