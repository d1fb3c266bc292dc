// The sample shop driven by keys alone, as a new user follows the README:
// File-Open of C:\SHOP.FRM, Enter on the customer form, keys typed into its
// fields and the data-entry keys. Each case is a path where the screen once
// showed something other than the stored records.
#include "listing_fixture.h"

namespace {

using namespace listing_test;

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

}  // namespace
