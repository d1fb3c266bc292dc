// The sample shop driven by keys alone, as a new user follows the README:
// File-Open of C:\SHOP.FRM, Enter on the customer form, keys typed into its
// fields and the data-entry keys. Each case is a path where the screen once
// showed something other than the stored records.
#include "listing_fixture.h"

namespace {

using namespace listing_test;
using korvane_test::rgb;

constexpr ULONG kPathEntry = 108;
constexpr ULONG kOpenButton = 113;

class SampleTour : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    make_sample();
    start();
    s().chr('o', kv::display::kCtrl);
    ASSERT_TRUE(s().dialog());
    ASSERT_TRUE(s().fill_entry(kPathEntry, "c:\\SHOP.FRM"));
    ASSERT_TRUE(s().click_item(kOpenButton));
    ASSERT_EQ(task_mode, 1);
    s().key(Key::Enter);  // the customer form, the cursor in its number
    ASSERT_EQ(task_mode, 9999);
  }
  kv::headless::Session &s() { return k().s(); }
  void ctrl_f1() { s().key(Key::F1, kv::display::kCtrl); }
  // Delete, then `number` typed into the customer number and Ctrl+F1.
  void find_number(const std::string &number) {
    s().key(Key::Delete);
    s().type(number);
    ctrl_f1();
  }
  static int own_number() { return (wbuf[0] - '0') * 10 + (wbuf[1] - '0'); }
  std::string customer_no() { return k().text(kCustomerNo.row, kCustomerNo.col, kCustomerNo.width); }
  std::string name() { return k().text(kCustomerName.row, kCustomerName.col, kCustomerName.width); }
  // Rows 1 to 23 of the form as the screen shows them.
  std::vector<std::string> form_rows() {
    std::vector<std::string> rows;
    for (int row = 1; row <= 23; ++row) rows.push_back(k().text(row, 0, 79));
    return rows;
  }
};

// Enter in the listing shows the picked record in every field, the date and
// the cents included, exactly as a search for its key shows it.
TEST_F(SampleTour, APickedRecordShowsAsASearchShowsIt) {
  s().key(Key::Tab);
  s().type("Baker Bros");
  ctrl_f1();
  ASSERT_FALSE(s().open_message_box());
  const std::string baker_date = k().text(15, 20, 8);
  s().key(Key::F2);
  ASSERT_EQ(k().text(1, 3, 20), "Abbott Hardware     ");
  s().key(Key::Enter);
  ASSERT_FALSE(s().open_message_box());
  EXPECT_EQ(name(), "Abbott Hardware     ");
  EXPECT_EQ(k().text(15, 20, 8), "01/01/80") << "Baker Bros showed " << baker_date;
  const auto picked = form_rows();

  s().key(Key::Delete);
  s().key(Key::Tab);
  s().type("Abbott Hardware");
  ctrl_f1();
  ASSERT_FALSE(s().open_message_box());
  const auto searched = form_rows();
  for (std::size_t r = 0; r < picked.size(); ++r) EXPECT_EQ(picked[r], searched[r]) << "row " << r + 1;
}

// F5 reads each record into the form to print it; the form left on screen
// is the last record, its date included, as F3 would store it.
TEST_F(SampleTour, AfterF5TheFormShowsTheLastRecordWhole) {
  s().key(Key::Tab);
  s().type("Baker Bros");
  ctrl_f1();
  ASSERT_EQ(k().text(15, 20, 8), "03/15/91");
  s().key(Key::F5);
  ASSERT_EQ(take_box().text, "End of print-out.");
  ASSERT_EQ(name(), "Zimmer Clocks       ");
  EXPECT_EQ(k().text(15, 20, 8), "02/08/90") << "Zimmer Clocks' own date";
  EXPECT_EQ(k().text(17, 25, 2), "00");
}

// The same on a designed form with a money field: the picked record shows
// its own cents, not those of the record shown before.
TEST_F(ListingTest, APickedRecordShowsItsCents) {
  make_form(
      [](kvtest::FormCells &f) {
        f.label(1, 1, "Item:").field(1, 7, FLD_ALPKY_L, 8);
        f.label(2, 1, "Price:").field(2, 8, FLD_DOLLAR, 4).label(2, 12, ".").field(2, 13, FLD_CENT, 2);
      },
      {"C:\\ITEMS.IDX"}, 2,
      [](kvtest::FormCells &f, int n) {
        f.type(1, 7, n == 0 ? "Apple   " : "Pear    ")
            .type(2, 8, n == 0 ? "   1" : "   2")
            .type(2, 13, n == 0 ? "25" : "75");
      });
  task_mode = 0;  // as at start: no form file in use yet
  start();
  k().s().chr('o', kv::display::kCtrl);
  ASSERT_TRUE(k().s().fill_entry(kPathEntry, "c:\\TEST.FRM"));
  ASSERT_TRUE(k().s().click_item(kOpenButton));
  ASSERT_EQ(task_mode, 1);
  k().s().key(Key::Enter);
  ASSERT_EQ(task_mode, 9999);
  k().s().type("Pear");
  k().s().key(Key::F1, kv::display::kCtrl);
  ASSERT_FALSE(k().s().open_message_box());
  ASSERT_EQ(k().text(2, 8, 7), "   2.75");
  k().s().key(Key::F2);
  ASSERT_EQ(k().text(1, 3, 8), "Apple   ");
  k().s().key(Key::Enter);
  ASSERT_FALSE(k().s().open_message_box());
  EXPECT_EQ(k().text(1, 7, 8), "Apple   ");
  EXPECT_EQ(k().text(2, 8, 7), "   1.25");
}

// A search that lands on the last record leaves no mark behind for the next
// search: PageDown after it steps on to the next key.
TEST_F(SampleTour, PageDownAfterASearchThatFoundTheLastRecord) {
  find_number("1032");
  ASSERT_FALSE(s().open_message_box());
  ASSERT_EQ(k().text(0, 67, 13), "<Last record>");
  find_number("1005");
  ASSERT_FALSE(s().open_message_box());
  ASSERT_EQ(customer_no(), "1005  ");
  s().key(Key::PageDown);
  EXPECT_FALSE(s().open_message_box());
  EXPECT_EQ(customer_no(), "1006  ");
  s().key(Key::PageDown);
  EXPECT_FALSE(s().open_message_box()) << "not \"Find any key record first.\"";
  EXPECT_EQ(customer_no(), "1007  ");
}

// The end of the last related-form walk has no say over the next one. A key
// searched during the walk (after "<Ins> Search All....") carries the walk
// on; a new customer and its order inserted and searched for afterwards
// start a walk of their own, whose first Insert shows the order.
TEST_F(SampleTour, InsertAfterACompletedWalkShowsTheOrderAtOnce) {
  find_number("1005");
  s().key(Key::Insert);
  ASSERT_EQ(own_number(), 2);
  ASSERT_EQ(k().text(0, 60, 20), "<Ins> Search end....");
  s().key(Key::Insert);
  ASSERT_EQ(own_number(), 1);
  ASSERT_EQ(k().text(0, 60, 20), "<Ins> Search All....");
  s().type("1006");
  ctrl_f1();  // the next key of the walk
  ASSERT_FALSE(s().open_message_box());
  ASSERT_EQ(customer_no(), "1006  ");
  s().key(Key::Insert);
  ASSERT_EQ(own_number(), 2);
  ASSERT_EQ(k().text(0, 60, 20), "<Ins> Search end....");
  s().key(Key::Insert);
  ASSERT_EQ(k().text(0, 60, 20), "<Ins> Search All....");

  s().key(Key::Delete);
  s().type("2001");
  s().key(Key::Tab);
  s().type("Quince Quilts");
  s().key(Key::F4);
  ASSERT_FALSE(s().open_message_box());
  ASSERT_EQ(own_number(), 2) << "the order of the new customer";
  s().type("9001");
  s().key(Key::Tab);
  s().type("Thimbles");
  s().key(Key::F4);
  ASSERT_FALSE(s().open_message_box());
  ASSERT_EQ(own_number(), 1);

  s().type("2001");
  ctrl_f1();
  ASSERT_FALSE(s().open_message_box());
  ASSERT_EQ(name(), "Quince Quilts       ");
  s().key(Key::Insert);
  EXPECT_EQ(own_number(), 2) << k().text(0, 40, 40);
  EXPECT_EQ(k().text(8, 18, 8), "Thimbles");
  EXPECT_EQ(k().text(0, 60, 20), "<Ins> Search end....");
}

// Once F3 or F4 has stored the form, nothing on the status row says that
// the program is still busy; Esc from the repair mode leaves none of its
// lines behind and brings back the clock and the key help line.
TEST_F(SampleTour, TheStatusRowsTellWhenACommandIsOver) {
  find_number("1005");
  s().key(Key::F3);
  ASSERT_FALSE(s().open_message_box());
  EXPECT_EQ(k().text(24, 56, 24), std::string(24, ' ')) << "after F3";

  s().key(Key::Delete);
  s().type("2002");
  s().key(Key::Tab);
  s().type("Rowan Rugs");
  s().key(Key::F4);
  ASSERT_FALSE(s().open_message_box());
  EXPECT_EQ(k().text(24, 56, 24), std::string(24, ' ')) << "after F4 on the customer";
  s().type("9002");
  s().key(Key::F4);
  ASSERT_FALSE(s().open_message_box());
  EXPECT_EQ(k().text(24, 56, 24), std::string(24, ' ')) << "after F4 on the order";

  find_number("1005");
  const std::string clock_date = k().text(25, 0, 12);
  s().key(Key::F9);
  ASSERT_FALSE(s().open_message_box());
  s().key(Key::End);
  ASSERT_FALSE(s().open_message_box());
  ASSERT_EQ(k().text(25, 25, 28), "<F9>Repair index system mode");
  s().key(Key::Esc);
  EXPECT_EQ(task_mode, 9999);
  EXPECT_FALSE(k().find("Repair index"));
  EXPECT_FALSE(k().find("<Esc>Quit"));
  EXPECT_FALSE(k().find("<End>Last"));
  EXPECT_FALSE(k().find("Last index"));
  EXPECT_EQ(k().text(26, 0, 77), "<Ctrl F1>Search <F2>Index listing <F3>Update <F4>Insert <F7>Delete <F9>Repair");
  EXPECT_EQ(k().text(25, 0, 12), clock_date) << "the date line is back";
  EXPECT_NE(k().cell(25, 30).bg, rgb(CLR_PINK));
}

}  // namespace
