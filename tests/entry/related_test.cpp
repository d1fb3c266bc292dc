// A relational set of forms: customer form 1 with order forms 2 and 3 that
// refer to it. A set of records is inserted form by form, and Insert walks
// the set after a search.
#include "entry_fixture.h"

namespace {

using namespace entry_test;

class Related : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    make_shop_with_orders();
    start();
    file_open();
    pick_form(1, false);
  }
  std::string head() { return k().text(0, 40, 40); }
  // Inserts one set: the customer, then the item of each order form.
  void insert_set(const std::string &no, const std::string &name, const std::string &item2, const std::string &item3) {
    s().key(Key::Delete);
    fill_customer(no, name, "TOWN");
    s().key(Key::F4);
    ASSERT_TRUE(no_box());
    ASSERT_EQ(own_number(), 2);
    EXPECT_EQ(k().text(0, 55, 24), "<F4> Insert continue....");
    type_at(2, 7, item2);
    s().key(Key::F4);
    ASSERT_TRUE(no_box());
    ASSERT_EQ(own_number(), 3);
    type_at(2, 7, item3);
    s().key(Key::F4);
    ASSERT_TRUE(no_box());
    ASSERT_EQ(own_number(), 1);
    EXPECT_EQ(k().text(0, 59, 20), "<F4> Insert done....");
  }
  static int own_number() { return (wbuf[0] - '0') * 10 + (wbuf[1] - '0'); }
};

TEST_F(Related, InsertWalksTheSetAfterASearch) {
  insert_set("00001", "ADAMS", "HAMMER", "CASH");
  insert_set("00002", "BAKER", "SAW", "CREDIT");
  EXPECT_EQ(num_recs("CUST.DBF"), 2u);
  EXPECT_EQ(num_recs("ORDER.DBF"), 2u);
  EXPECT_EQ(num_recs("NOTE.DBF"), 2u);

  s().key(Key::Delete);
  type_at(3, 7, "BAKER");
  ctrl_f1();
  ASSERT_TRUE(no_box());
  EXPECT_EQ(k().text(2, 5, 5), "00002");

  s().key(Key::Insert);  // form 2, the same record number
  ASSERT_TRUE(no_box());
  EXPECT_EQ(own_number(), 2);
  EXPECT_EQ(k().text(2, 7, 8), "SAW     ");
  EXPECT_EQ(k().text(0, 55, 25), "<Ins> Search continue....");
  EXPECT_EQ(k().cell(0, 55).bg, rgb(CLR_DARKCYAN));

  s().key(Key::Insert);  // form 3, and the set ends
  ASSERT_TRUE(no_box());
  EXPECT_EQ(own_number(), 3);
  EXPECT_EQ(k().text(2, 7, 8), "CREDIT  ");
  EXPECT_EQ(k().text(0, 60, 20), "<Ins> Search end....");

  s().key(Key::Insert);  // back to the base form for the next key
  ASSERT_TRUE(no_box());
  EXPECT_EQ(own_number(), 1);
  EXPECT_EQ(k().text(0, 60, 20), "<Ins> Search All....");
  EXPECT_EQ(k().text(3, 7, 10), "          ");

  // The next key typed on the base form walks the set again.
  type_at(3, 7, "ADAMS");
  ctrl_f1();
  ASSERT_TRUE(no_box());
  EXPECT_EQ(k().text(2, 5, 5), "00001");
  s().key(Key::Insert);
  EXPECT_EQ(own_number(), 2);
  EXPECT_EQ(k().text(2, 7, 8), "HAMMER  ");
}

TEST_F(Related, ASearchOnARelationalFormTakesItsKeyOnTheBaseForm) {
  insert_set("00001", "ADAMS", "HAMMER", "CASH");
  pick_form(3);
  EXPECT_EQ(own_number(), 3);
  ctrl_f1();  // form 3 has no key field: the key is typed on form 1
  ASSERT_TRUE(no_box());
  EXPECT_EQ(own_number(), 1);
  type_at(2, 5, "00001");
  ctrl_f1();
  ASSERT_TRUE(no_box());
  EXPECT_EQ(own_number(), 3);  // and the record of form 3 is shown
  EXPECT_EQ(k().text(2, 7, 8), "CASH    ");

  // Updating it rewrites form 3's record.
  type_at(2, 7, "CHEQUE  ");
  s().key(Key::F3);
  ASSERT_TRUE(no_box());
  const std::string notes = get("NOTE.DBF");
  EXPECT_NE(notes.find("CHEQUE"), std::string::npos);
}

}  // namespace
