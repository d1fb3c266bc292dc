// F2 on the sample shop: the keys of the name index listed page by page,
// Up, Down and '+', and the pick by Enter and by the mouse.
#include <algorithm>

#include "listing_fixture.h"
#include "states_print.h"

namespace {

using namespace listing_test;
using korvane_test::rgb;

// 74 characters, the width the tests read from row 26; a change of wording must change that width
// too.
constexpr char kHelp[] = "UP: UpArrow | Down: DownArrow | PICK: Enter | NEXT: + (at the bottom line)";

// Each test starts with the form on screen and a finished search on the name index, which is the
// index F2 then lists. A test that needs another starting point changes it before pressing F2.
class IndexListing : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    make_sample();
    start();
    find(1, kCustomerName, "Baker Bros");
  }
  // Keys are read at their full 20 columns, so expected names carry their trailing blanks and two
  // rows compare in plain string order.
  std::string key_on(int row) { return k().text(row, 3, 20); }
  // The record number of the selected entry stands left-aligned in the first ten cells of row 0,
  // padded with blanks.
  std::string record_number() { return k().text(0, 0, 10); }
  void down(int times) {
    for (int i = 0; i < times; ++i) k().s().key(Key::Down);
  }
};

TEST_F(IndexListing, ListsTheKeysInOrderWithTheHelpLine) {
  k().s().key(Key::F2);
  EXPECT_EQ(k().text(26, 0, 74), kHelp);
  EXPECT_EQ(k().cell(26, 0).fg, rgb(CLR_RED));
  EXPECT_EQ(k().cell(26, 0).bg, rgb(CLR_BLACK));
  EXPECT_EQ(key_on(1), "Abbott Hardware     ");
  EXPECT_EQ(key_on(2), "Adams Cafe          ");
  EXPECT_EQ(key_on(3), "Baker Bros          ");
  EXPECT_EQ(key_on(4), "Baker Bros          ");
  // Not strictly rising, because equal keys such as the two "Baker Bros" are listed side by side.
  for (int row = 2; row <= 23; ++row) EXPECT_LE(key_on(row - 1), key_on(row)) << row;
  EXPECT_EQ(k().cell(1, 0).bg, rgb(CLR_WHITE));
  EXPECT_EQ(k().cell(1, 3).fg, rgb(CLR_DARKBLUE));
  EXPECT_EQ(k().cell(1, 3).bg, rgb(CLR_DARKCYAN));
  EXPECT_EQ(record_number(), "0         ") << "Abbott Hardware is record 0";
  EXPECT_EQ(k().cell(0, 0).bg, rgb(CLR_DARKCYAN));
  EXPECT_EQ(k().cursor().row, 1);
  EXPECT_EQ(k().cursor().col, 0);
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kIndexListing);
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kMenu);
}

// Walks all 32 keys over two pages, 23 on the first and 9 on the second. The steps build on one
// another: each cursor row follows from the moves before it.
TEST_F(IndexListing, UpDownAndPaging) {
  k().s().key(Key::F2);
  k().s().key(Key::Up);
  EXPECT_EQ(k().cursor().row, 1) << "Up on row 1 stays";
  down(1);
  EXPECT_EQ(record_number(), "27        ") << "Adams Cafe";
  EXPECT_EQ(k().cursor().row, 2);
  k().s().key(Key::Up);
  EXPECT_EQ(record_number(), "0         ");

  // From row 1, 21 steps end on row 22, one above the bottom line, where '+' must not turn the
  // page yet.
  down(21);
  ASSERT_EQ(k().cursor().row, 22);
  const std::string last_on_page = key_on(23);
  k().s().chr('+');
  EXPECT_EQ(key_on(23), last_on_page) << "'+' above the bottom line leaves the page";
  EXPECT_EQ(k().cursor().row, 22);
  // The first step reaches row 23 and the second has nowhere to go.
  down(2);
  EXPECT_EQ(k().cursor().row, 23) << "Down stops at the bottom line";

  k().s().chr('+');  // the other 9 of the 32 customers
  EXPECT_EQ(k().cursor().row, 1);
  // The new page may begin with the same key the old one ended on, so equality is allowed.
  EXPECT_GE(key_on(1), last_on_page);
  for (int row = 2; row <= 9; ++row) EXPECT_LE(key_on(row - 1), key_on(row)) << row;
  EXPECT_EQ(key_on(9), "Zimmer Clocks       ");
  EXPECT_EQ(key_on(10), std::string(20, ' '));
  // Ten steps from row 1 would reach row 11, but only rows 1 to 9 hold keys.
  down(10);
  EXPECT_EQ(k().cursor().row, 9) << "never past the last listed key";
  EXPECT_EQ(record_number(), "25        ") << "Zimmer Clocks";

  // A value no record has, planted so that the 25 found below can only have been written by this
  // '+'.
  RDBMS[cur_index].SaveKey = -5;
  k().s().chr('+');  // the last node: the listing stays
  EXPECT_EQ(key_on(9), "Zimmer Clocks       ");
  EXPECT_EQ(RDBMS[cur_index].SaveKey, 25);
  EXPECT_EQ(record_number(), "25        ");
}

TEST_F(IndexListing, EnterPicksTheSelectedRecordAmongEqualKeys) {
  k().s().key(Key::F2);
  // Three steps from row 1 select row 4, the second of the equal keys. A pick that searched again
  // by key text would show record 26 instead of record 1.
  down(3);  // the second "Baker Bros": the search finds the first, record 26
  EXPECT_EQ(record_number(), "1         ");
  const int bells = k().s().bells();
  k().s().key(Key::Enter);
  EXPECT_EQ(k().text(5, 18, 6), "1002  ") << "the record of the entry picked, not the first equal key";
  EXPECT_EQ(k().text(7, 18, 20), "Baker Bros          ");
  EXPECT_EQ(k().text(9, 31, 3), "Tom");
  EXPECT_EQ(k().text(5, 4, 13), "Customer no.:");
  EXPECT_EQ(k().cell(7, 18).bg, rgb(CLR_CYAN));
  EXPECT_EQ(k().cell(9, 18).bg, rgb(CLR_WHITE));
  EXPECT_EQ(k().text(26, 0, 22), "<== <F2> Index listing");
  EXPECT_EQ(k().cell(26, 0).fg, rgb(CLR_YELLOW));
  EXPECT_EQ(k().text(24, 65, 15), std::string(15, ' ')) << "\"Please wait....\" is gone";
  EXPECT_GT(k().s().bells(), bells);
  // The form is back on screen, yet the task mode is still the listing's; the Delete further down
  // is what ends it.
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kProtected);
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kIndexListing);
  EXPECT_EQ(RDBMS[cur_index].SaveKey, 1);
  EXPECT_EQ(RDBMS[cur_index].fndfg, 1u);
  EXPECT_FALSE(k().s().open_message_box());

  // Delete away from column 0 leaves the listing for the ready state.
  ASSERT_GT(k().cursor().col, 0);
  k().s().key(Key::Delete);
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kReady);
  EXPECT_EQ(korvane::pending(), korvane::PendingCommand::kCleared);
  EXPECT_EQ(k().text(26, 0, 22), std::string(22, ' '));
}

// Esc leaves the listing, on any page: the form comes back with the record
// it showed before F2, which F3 would rewrite, and F2 lists again.
TEST_F(IndexListing, EscBringsBackTheFormAsItWas) {
  // Kept for the end: paging with '+' overwrites SaveKey, and Esc has to put this value back or F3
  // would rewrite another record than the one shown.
  const long shown = RDBMS[cur_index].SaveKey;
  k().s().key(Key::F2);
  // Row 1 plus 22 steps is row 23, the bottom line, so the next '+' does turn the page.
  down(22);
  k().s().chr('+');
  k().s().chr('+');  // the last node: the selected entry became SaveKey
  ASSERT_EQ(korvane::mode(), korvane::TaskMode::kIndexListing);
  k().s().key(Key::Esc);
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kReady);
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kProtected);
  EXPECT_EQ(k().text(5, 4, 13), "Customer no.:");
  EXPECT_EQ(k().text(7, 18, 20), "Baker Bros          ");
  EXPECT_EQ(k().text(26, 0, 77), "<Ctrl F1>Search <F2>Index listing <F3>Update <F4>Insert <F7>Delete <F9>Repair");
  EXPECT_EQ(RDBMS[cur_index].SaveKey, shown);
  EXPECT_FALSE(k().s().open_message_box());
  k().s().key(Key::F2);
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kMenu);
  // The new listing starts from the first key, not from the page that Esc left.
  EXPECT_EQ(key_on(1), "Abbott Hardware     ");
}

TEST_F(IndexListing, MousePicksAndAClickAfterThePickListsAgain) {
  k().s().key(Key::F2);
  down(1);
  // Row 12 is clicked while row 2 is selected, and Adams Cafe of row 2 is what comes up.
  k().click(12, 40);  // anywhere: the selected entry is picked
  EXPECT_EQ(k().text(7, 18, 20), "Adams Cafe          ");
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kProtected);
  // The same click now finds the form instead of the list, and so opens the listing again at its
  // first page.
  k().click(12, 40);
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kMenu);
  EXPECT_EQ(k().text(26, 0, 74), kHelp);
  EXPECT_EQ(key_on(1), "Abbott Hardware     ");
}

TEST_F(IndexListing, LastRecordIsMarkedWhenPicked) {
  k().s().key(Key::F2);
  // Ten steps from row 1 select row 11. Record 31 is the highest of the 32, counted from 0, though
  // its key stands far from the end of the index.
  down(10);  // Evans Florist, the last record inserted (31)
  ASSERT_EQ(record_number(), "31        ");
  k().s().key(Key::Enter);
  EXPECT_EQ(k().text(0, 67, 13), "<Last record>");
  EXPECT_EQ(RDBMS[cur_index].endfg, 1u);
}

TEST_F(IndexListing, NumericUniqueKeysHaveNoListing) {
  // Replaces the name search of SetUp, so that F2 meets the customer number index.
  find(1, kCustomerNo, "1005");
  k().s().key(Key::F2);
  const auto box = take_box();
  EXPECT_EQ(box.text, "No listing for numeric unique keys.");
  EXPECT_EQ(box.title, "Option : ");
  EXPECT_EQ(box.style, static_cast<ULONG>(MB_OK | MB_ERROR));
  EXPECT_NE(korvane::mode(), korvane::TaskMode::kIndexListing);
}

TEST_F(IndexListing, NoListingBeforeASearch) {
  // SetUp has already made a search; this pending state makes F2 refuse as if there were none.
  korvane::set_pending(korvane::PendingCommand::kEscaped);
  k().s().key(Key::F2);
  const auto box = take_box();
  EXPECT_EQ(box.text, "Find any key record first.");
  EXPECT_EQ(box.title, "Ctrl-F1 or Alt-F1");
  EXPECT_NE(korvane::mode(), korvane::TaskMode::kIndexListing);
}

TEST_F(IndexListing, AnIndexThatCannotBeOpenedIsNamed) {
  // The file goes after the program has started and searched, so the failure comes from the open
  // that F2 itself makes.
  std::filesystem::remove(std::filesystem::path(kv::dos::drive_root('C').value()) / "CUSTNAME.IDX");
  k().s().key(Key::F2);
  const auto box = take_box();
  EXPECT_EQ(box.text, "Open failed on C:\\CUSTNAME.IDX");
  EXPECT_EQ(box.title, "opnIDXfl() : ");
  EXPECT_EQ(box.style, static_cast<ULONG>(MB_OK | MB_INFORMATION));
}

TEST_F(IndexListing, NodeReadFailuresEndTheCommand) {
  struct Case {
    kv::dos::Op op;
    const char *text;
  };
  // One round for each step of reading a node: lock, read, unlock. The first call of the kind
  // after F2 is the one that fails.
  for (const Case c : {Case{kv::dos::Op::lock, "Error: lock failed."}, Case{kv::dos::Op::read, "Disk I/O error"},
                       Case{kv::dos::Op::unlock, "Error: unlock failed."}}) {
    // Clears the fault of the round before, which would otherwise count along with the new one.
    kv::dos::reset_faults();
    kv::dos::fail_call(c.op, 1, ERROR_ACCESS_DENIED);
    k().s().key(Key::F2);
    const auto box = take_box();
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.title, c.op == kv::dos::Op::read ? "form_rd() : -2" : "C:\\CUSTOMER.DBF");
    // The listing mode is not entered, so the next round can press F2 from the same state.
    EXPECT_NE(korvane::mode(), korvane::TaskMode::kIndexListing);
  }
}

}  // namespace

namespace {

// A node read that failed leaves the node unlocked: another program may
// lock any node of the index at once, while korvane keeps the file open.
TEST_F(IndexListing, AFailedNodeReadLeavesNoLockBehind) {
  for (const kv::dos::Op op : {kv::dos::Op::read, kv::dos::Op::seek}) {
    kv::dos::reset_faults();
    // The first read is the node's; the second position the one after it.
    kv::dos::fail_call(op, op == kv::dos::Op::read ? 1 : 2, ERROR_ACCESS_DENIED);
    k().s().key(Key::F2);
    // Only clears the message away; its wording is not what this test is about.
    take_box();
    // The calls below are the test's own and must not meet the planted fault.
    kv::dos::reset_faults();
    HFILE other = 0;
    ULONG action = 0;
    // Opened to share with everyone, since korvane still has the file open.
    ASSERT_EQ(DosOpen("C:\\CUSTNAME.IDX", &other, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    // The range starts behind the header and spans 64 nodes, so a lock left on any of these makes
    // the request fail. With a timeout of 0 it fails at once instead of waiting.
    const FILELOCK nodes{KV_INDEX_HEADER_BYTES, 64 * KV_INDEX_NODE_BYTES};
    EXPECT_EQ(DosSetFileLocks(other, nullptr, &nodes, 0, 0), NO_ERROR) << static_cast<int>(op);
    // Closing also gives up the lock just taken, which would stand in the way of the second round.
    DosClose(other);
  }
}

}  // namespace
