// The names and values of the columns that dump, load and export show: one
// name per field from its own label, the same in each command; empty fields
// empty; a name's parts joined as a person writes them.
#include <gtest/gtest.h>

#include <string>

#include "load_fixture.h"

namespace {

using kvtest::contains;
using kvtest::KvtoolLoad;
using kvtest::write_file;

class KvtoolColumns : public KvtoolLoad {
 protected:
  std::string query(const std::string &db, const std::string &sql) {
    return shell_in(root().string(), "sqlite3 " + kvtest::shell_quote(db) + " " + kvtest::shell_quote(sql)).out;
  }
  static std::string first_line(const std::string &text) { return text.substr(0, text.find_first_of("\r\n")); }
};

// The sample: the money fields were "$" (CSV) and F7, F4, F6 (SQLite),
// after the currency sign nearest to them.
TEST_F(KvtoolColumns, TheSampleNamesItsColumnsAfterTheirLabels) {
  const std::string dir = sample("shop", false);
  const auto customers = kvtool_in(dir, "dump SHOP.FRM 1 --csv");
  const auto orders = kvtool_in(dir, "dump SHOP.FRM 2 --csv");
  EXPECT_EQ(first_line(customers.out), "Customer no,Name,Contact,City,Phone,Customer since,Credit limit");
  EXPECT_EQ(first_line(orders.out), "Order no,Item,Quantity,Unit price,Ordered on,Total");
  EXPECT_EQ(first_line(kvtool_in(dir, "dump SHOP.FRM 2").out),
            "Order no  Item                      Quantity  Unit price  Ordered on  Total");

  ASSERT_EQ(kvtool_in(dir, "export --sqlite shop.db SHOP.FRM").status, 0);
  const std::string db = dir + "/shop.db";
  EXPECT_EQ(query(db, "SELECT group_concat(name, ',') FROM pragma_table_info('CUSTOMER')"),
            "recno,Customer_no,Name,Contact,City,Phone,Customer_since,Credit_limit\n");
  EXPECT_EQ(query(db, "SELECT group_concat(name, ',') FROM pragma_table_info('ORDERS')"),
            "recno,Order_no,Item,Quantity,Unit_price,Ordered_on,Total\n");

  // The name field: "Abbott, Lena" for people and databases, its cells as
  // stored for load.
  EXPECT_EQ(query(db, "SELECT Contact FROM CUSTOMER WHERE Customer_no = 1001"), "Abbott, Lena\n");
  EXPECT_TRUE(contains(kvtool_in(dir, "dump SHOP.FRM 1").out, "  Abbott, Lena  ")) << "plain dump";
  EXPECT_TRUE(contains(customers.out, "\r\n1001,Abbott Hardware,\"Abbott      ,Lena\",Springfield,")) << customers.out;

  // The empty total of every order: an empty CSV cell, NULL in SQLite.
  EXPECT_TRUE(contains(orders.out, "\r\n5001,Hammers,1,   2.95,01/01/96,\r\n")) << orders.out;
  EXPECT_FALSE(contains(orders.out, "      .  ")) << orders.out;
  EXPECT_EQ(query(db, "SELECT count(*) FROM ORDERS WHERE Total IS NULL"), "32\n");
}

// load takes the header dump writes, the names export gives the columns,
// and the header of earlier versions ("$").
TEST_F(KvtoolColumns, LoadKnowsTheHeaderOfEveryCommand) {
  const std::string dir = sample("shop", true);
  const char *headers[] = {
      "Customer no,Name,Contact,City,Phone,Customer since,Credit limit",
      "customer_no, NAME ,Contact,City,Phone,Customer_since,CREDIT_LIMIT",
      "Customer no,Name,Contact,City,Phone,Customer since,$",
  };
  int number = 6001;
  for (const char *header : headers) {
    SCOPED_TRACE(header);
    write_file(dir + "/h.csv", std::string(header) + "\r\n" + std::to_string(number++) + ",Shop,,Leeds,,,1\r\n");
    const auto r = kvtool_in(dir, "load SHOP.FRM 1 h.csv");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "form 1: 1 rows loaded, 0 refused\n");
  }
}

// The rules on a form of their own: a label across a currency sign of
// code page 437 and the NULL cells around it, a label after the field, a
// heading over a ruling line, no label at all, a label given twice.
TEST_F(KvtoolColumns, NamesFollowTheLabelsOfTheForm) {
  kvtest::FormCells form;
  cur_form = 0;
  FPT = 0;
  form.nulls()
      .label(0, 0, "01")
      .label(0, 3, std::string(13, '\x09'))
      .label(1, 1, "Credit limit:")
      .label(1, 15, "\x9C")  // the pound sign
      .field(1, 17, FLD_DOLLAR, 4)
      .label(1, 21, ".")
      .field(1, 22, FLD_CENT, 2)
      .label(2, 1, "Caf\x82 owner")  // é
      .field(2, 14, FLD_ALPNAME, 6)
      .label(2, 20, ",")
      .field(2, 21, FLD_ALPNAME, 4)
      .field(3, 1, FLD_ALPHA_L, 6)
      .label(3, 9, "(first name)")
      .label(5, 2, "Qty")
      .label(5, 10, "Item no")
      .label(6, 2, "----------------")
      .field(7, 2, FLD_NUMKY_R, 4)
      .field(7, 10, FLD_NUM_L, 6)
      .field(9, 40, FLD_NUM_L, 3)
      .label(10, 1, "Note:")
      .field(10, 8, FLD_ALPHA_L, 5)
      .label(11, 1, "Note:")
      .field(11, 8, FLD_ALPHA_L, 5)
      .label(23, 77, "01")
      .finish();
  ASSERT_EQ(create_files("C:\\NAMES.SET", {"C:\\NAMES.IDX"}), 0);
  ASSERT_EQ(form_wr(0), 0);
  do_Close();

  const auto dumped = kvtool("dump C:\\TEST.FRM 1 --csv");
  ASSERT_EQ(dumped.status, 0) << dumped.out;
  EXPECT_EQ(dumped.out, "Credit limit,Caf\u00e9 owner,(first name),Qty,Item no,field_6,Note,Note 2\r\n");
  const auto exported = kvtool("export --sqlite '" + host("n.db").string() + "' C:\\TEST.FRM 1");
  ASSERT_EQ(exported.status, 0) << exported.out;
  EXPECT_EQ(query(host("n.db").string(), "SELECT group_concat(name, ',') FROM pragma_table_info('NAMES')"),
            "recno,Credit_limit,Caf\u00e9_owner,first_name,Qty,Item_no,field_6,Note,Note_2\n");
}

}  // namespace
