// Steps that hand over to data entry: GET and UPDATE, DELETE, and INSERT of
// a relational set, each continued through the run; kvtool check passes on
// the files afterwards.
#include "steps_fixture.h"

namespace {

using namespace steps_test;

constexpr Cell kNo{2, 5}, kCity{4, 7}, kItem{2, 7};

class Handover : public StepsTest {
 protected:
  void start_customers(const std::vector<Step> &program) {
    make_customers_only();
    load_table();
    put_program(program);
    start();
    take_form(1, {1});
  }
  void insert(const std::string &no, const std::string &name, const std::string &city) {
    s().key(Key::Delete);
    fill_customer(no, name, city);
    s().key(Key::F4);
    ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  }
  // Customers with their orders (form 2 refers to form 1), the program,
  // korvane with the customer form in use.
  void start_orders(const std::vector<Step> &program) {
    make_shop({entry_test::customer_form(), entry_test::order_form(2, "Orders")},
              {{"C:\\CUST.SET", "C:\\CUSTNO.IDX", "C:\\CUSTNAME.IDX"}, {"C:\\ORDER.SET"}});
    load_table();
    put_program(program);
    start();
    take_form(1, {1, 1});
  }
  // Customer 7 with its order, inserted by F4 on both forms.
  void insert_set() {
    fill_customer("7", "CYD", "LIMA");
    s().key(Key::F4);
    type_at(kItem.row, kItem.col, "PENCILS");
    s().key(Key::F4);
    ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  }
  void expect_check_passes() {
    const auto check = kvtool("check C:\\SHOP.FRM 1");
    EXPECT_EQ(check.status, 0) << check.out;
  }
};

TEST_F(Handover, GetByKeyThenUpdateAndTheRunGoesOn) {
  start_customers({{1, kNo, "FORM"}, {1, kNo, "GET"}, {1, kCity, "UPDATE"}, {1, kNo, "HALT"}});
  insert("1", "ADA", "ROME");
  insert("2", "BOB", "OSLO");
  s().key(Key::Delete);
  oop_run();
  fill_in_box(1);
  type_at(kNo.row, kNo.col, "2");
  right_click();  // GET finds customer 2 and waits
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(field(3, 7, 8), "BOB     ");
  EXPECT_TRUE(wait_prompt());
  EXPECT_FALSE(begin_prompt());
  type_at(kCity.row, kCity.col, "PARIS   ");
  right_click();  // UPDATE, then on to HALT
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_TRUE(begin_prompt());
  const std::string data = get("CUST.DBF");
  EXPECT_NE(data.find("PARIS"), std::string::npos);
  EXPECT_NE(data.find("ROME"), std::string::npos) << "the other customer is untouched";
  EXPECT_EQ(data.find("OSLO"), std::string::npos);
  expect_check_passes();
}

TEST_F(Handover, DeleteAfterGet) {
  start_customers({{1, kNo, "FORM"}, {1, kNo, "GET"}, {1, kNo, "DELETE"}, {1, kNo, "HALT"}});
  insert("1", "ADA", "ROME");
  insert("2", "BOB", "OSLO");
  s().key(Key::Delete);
  oop_run();
  fill_in_box(1);
  type_at(kNo.row, kNo.col, "1");
  right_click();
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  right_click();  // DELETE, then HALT
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_TRUE(begin_prompt());
  EXPECT_EQ(entries("CUSTNO.IDX"), (std::vector<std::pair<std::string, long>>{{"    2", 1}}));
  EXPECT_EQ(num_recs("CUST.DBF"), 2u) << "a deleted record stays in the data file";
  expect_check_passes();
}

TEST_F(Handover, InsertOfARelationalSetWaitsForEachForm) {
  start_orders({{1, kNo, "FORM"}, {1, kNo, "INSERT"}, {1, kNo, "HALT"}});
  oop_run();
  fill_in_box(1);
  fill_customer("7", "CYD", "LIMA");
  right_click();  // the customer goes in, the order form waits
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(k().text(1, 1, 6), "Orders");
  EXPECT_TRUE(wait_prompt());
  EXPECT_EQ(num_recs("CUST.DBF"), 1u);

  ctrl_f1();  // the other commands wait for the set
  const auto guard = box();
  EXPECT_EQ(guard.text, "You're inserting a set of relational records.");
  EXPECT_EQ(guard.title, "Please complete the task.");

  type_at(kItem.row, kItem.col, "PENCILS");
  right_click();  // the order goes in, then HALT
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_TRUE(begin_prompt());
  EXPECT_EQ(num_recs("ORDER.DBF"), 1u);
  EXPECT_NE(get("ORDER.DBF").find("PENCILS"), std::string::npos);
  expect_check_passes();
}

TEST_F(Handover, GetOnARelationalFormAsksForTheKeyOfItsBaseForm) {
  start_orders({{2, kItem, "FORM"}, {2, kItem, "GET"}, {2, kItem, "HALT"}});
  insert_set();

  oop_run();
  fill_in_box(2);
  right_click();  // GET on the order form
  const auto ask = box(MBID_ENTER);
  EXPECT_EQ(ask.text, "Enter index search key.");
  EXPECT_EQ(ask.title, "Relational Record.");
  EXPECT_TRUE(wait_prompt());
  type_at(kNo.row, kNo.col, "7");  // on the customer form
  right_click();
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(k().text(1, 1, 6), "Orders");
  EXPECT_EQ(field(kItem.row, kItem.col, 7), "PENCILS");
  right_click();
  EXPECT_TRUE(begin_prompt());
}

}  // namespace

namespace {

TEST_F(Handover, SearchShowsTheRecordThenWalksTheSetAndGoesOn) {
  start_customers({{1, kNo, "FORM"}, {1, kNo, "SEARCH"}, {1, kNo, "CLOSE"}, {1, kNo, "HALT"}});
  insert("1", "ADA", "ROME");
  s().key(Key::Delete);
  oop_run();
  fill_in_box(1);
  type_at(kNo.row, kNo.col, "1");
  right_click();  // SEARCH: the key search
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_EQ(field(kCity.row, kCity.col, 8), "ROME    ");
  EXPECT_TRUE(wait_prompt());
  for (int press = 0; press < 3 && !begin_prompt(); ++press) {
    right_click();  // the walk through the set, then the search again, until the walk ends
    ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  }
  right_click();
  EXPECT_TRUE(begin_prompt()) << "the run went on after the walk";
  expect_check_passes();
}

}  // namespace

namespace {

TEST_F(Handover, ARefusedInsertIsTriedAgainWhenTheRunContinues) {
  start_customers({{1, kNo, "FORM"}, {1, kNo, "INSERT"}, {1, kNo, "HALT"}});
  insert("1", "ADA", "ROME");
  s().key(Key::Delete);
  oop_run();
  fill_in_box(1);
  fill_customer("1", "EVE", "BONN");
  right_click();
  EXPECT_EQ(box().text, "Duplicate key values are not allowed.");
  EXPECT_FALSE(begin_prompt());
  type_at(kNo.row, kNo.col, "2    ");
  right_click();  // the INSERT again, then HALT
  ASSERT_TRUE(no_box()) << s().open_message_box()->text;
  EXPECT_TRUE(begin_prompt());
  EXPECT_EQ(num_recs("CUST.DBF"), 2u);
  expect_check_passes();
}

}  // namespace

namespace {

// SEARCH on a relational form: Search all asks for the key on the form it
// refers to; the walk through the set then shows the order, and when it
// ends the run goes on by itself (the go-on flag).
TEST_F(Handover, SearchOnARelationalFormWalksTheSetAndGoesOnByItself) {
  start_orders({{2, kItem, "FORM"}, {2, kItem, "SEARCH"}, {2, kItem, "HALT"}});
  insert_set();

  oop_run();
  fill_in_box(2);
  right_click();  // SEARCH
  EXPECT_EQ(box(MBID_ENTER).text, "Enter index search key.");
  type_at(kNo.row, kNo.col, "7");
  bool order_shown = false;
  for (int press = 0; press < 10 && !begin_prompt(); ++press) {
    right_click();
    ASSERT_TRUE(no_box()) << s().open_message_box()->text;
    order_shown = order_shown || field(kItem.row, kItem.col, 7) == "PENCILS";
  }
  EXPECT_TRUE(order_shown) << "the walk showed the order of customer 7";
  EXPECT_TRUE(begin_prompt()) << "the run went on when the walk ended";
}

}  // namespace
