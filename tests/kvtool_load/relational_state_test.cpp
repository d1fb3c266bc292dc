// check, dump and export of a relational form (the sample's orders) agree on
// every state its files go through: customers loaded before their orders
// (the order the README tells), the orders loaded after them, and an index
// that leads past the customers' data file.
#include <gtest/gtest.h>

#include <string>

#include "load_fixture.h"

namespace {

using kvtest::contains;
using kvtest::KvtoolLoad;
using kvtest::read_file;
using kvtest::write_file;

class KvtoolRelational : public KvtoolLoad {
 protected:
  struct Views {
    kvtest::ToolResult check, dump, csv, export_;
    std::string orders;  // the rows of ORDERS in the export: recno|Item
  };
  Views views(const std::string &dir) {
    Views v;
    v.check = kvtool_in(dir, "check SHOP.FRM 2");
    v.dump = kvtool_in(dir, "dump SHOP.FRM 2");
    v.csv = kvtool_in(dir, "dump SHOP.FRM 2 --csv");
    v.export_ = kvtool_in(dir, "export --sqlite shop.db SHOP.FRM --force");
    v.orders = shell_in(dir, "sqlite3 shop.db \"SELECT recno, ifnull(Item, '-') FROM ORDERS ORDER BY recno\"").out;
    return v;
  }
  static constexpr const char *kNewCustomers =
      "Customer no,Name,Contact,City,Phone,Customer since,Credit limit\r\n"
      "2001,New One,\"Doe, Jane\",Oslo,555-1,01/02/90,\r\n"
      "2002,New Two,,Bergen,,,12.5\r\n"
      "2003,New Three,,Turku,,,\r\n"
      "2004,New Four,,Malmo,,,7\r\n";
};

// The walk: new customers loaded on form 1 alone. check said
// "sound: 32 records" and "36 entries, all in C:\ORDERS.DBF" while dump
// failed on record 32 and export left four customers out, both with exit 1.
TEST_F(KvtoolRelational, CustomersWithoutOrdersYetAreSaidSoAndShownEmpty) {
  const std::string dir = sample("shop", false);
  write_file(dir + "/new.csv", kNewCustomers);
  ASSERT_EQ(kvtool_in(dir, "load SHOP.FRM 1 new.csv").status, 0);

  const Views v = views(dir);
  const std::string note =
      "C:\\ORDERS.DBF: note: 4 records of form 1 have no record of form 2 yet (records 32 to 35); dump and export "
      "show them with empty fields";
  EXPECT_EQ(v.check.status, 0) << v.check.out;
  EXPECT_TRUE(
      contains(v.check.out, "C:\\CUSTNO.IDX: sound: 36 entries, 32 in C:\\ORDERS.DBF and 4 not entered there yet"))
      << v.check.out;
  EXPECT_FALSE(contains(v.check.out, "all in")) << v.check.out;
  EXPECT_TRUE(contains(v.check.out, note)) << v.check.out;

  EXPECT_EQ(v.dump.status, 0) << v.dump.out;
  EXPECT_TRUE(contains(v.dump.out, "kvtool: " + note)) << v.dump.out;
  EXPECT_FALSE(contains(v.dump.out, "is not in the data file")) << v.dump.out;
  EXPECT_EQ(v.csv.status, 0) << v.csv.out;
  // The header, 32 orders, then the four new customers (last in key order)
  // with empty fields.
  EXPECT_TRUE(contains(v.csv.out, "\r\n5032,Tea towels,44,  19.50,08/10/96,\r\n,,,,,\r\n,,,,,\r\n,,,,,\r\n,,,,,\r\n"))
      << v.csv.out;

  EXPECT_EQ(v.export_.status, 0) << v.export_.out;
  EXPECT_TRUE(contains(v.export_.out, "kvtool: " + note)) << v.export_.out;
  EXPECT_TRUE(contains(v.export_.out, "shop.db: table ORDERS: 36 records")) << v.export_.out;
  EXPECT_TRUE(v.orders.ends_with("31|Tea towels\n32|-\n33|-\n34|-\n35|-\n")) << v.orders;

  // Their orders, loaded after them in the same order, end the note.
  write_file(dir + "/orders.csv",
             "5033,Nails,3,1.25,01/05/96,\r\n5034,Rope,1,4,01/06/96,\r\n5035,Glue,2,,,\r\n5036,Tape,9,0.5,,\r\n");
  const auto orders = kvtool_in(dir, "load SHOP.FRM 2 orders.csv");
  ASSERT_EQ(orders.status, 0) << orders.out;
  const Views after = views(dir);
  for (const auto *r : {&after.check, &after.dump, &after.export_}) {
    EXPECT_EQ(r->status, 0) << r->out;
    EXPECT_FALSE(contains(r->out, "no record of form 2")) << r->out;
  }
  EXPECT_TRUE(contains(after.check.out, "C:\\CUSTNO.IDX: sound: 36 entries, all in C:\\ORDERS.DBF")) << after.check.out;
  EXPECT_TRUE(after.orders.ends_with("32|Nails\n33|Rope\n34|Glue\n35|Tape\n")) << after.orders;
}

// Entries that lead past the customers' own data file are damage, and all
// three say so with exit 1.
TEST_F(KvtoolRelational, EntriesBeyondTheBaseRecordsAreDamageForAllThree) {
  const std::string dir = sample("shop", false);
  std::string customers = read_file(dir + "/CUSTOMER.DBF");
  customers[4] = 30;  // the header counts 30 of the 32 customers
  write_file(dir + "/CUSTOMER.DBF", customers);
  std::string orders = read_file(dir + "/ORDERS.DBF");
  orders[4] = 29;  // and 29 of their orders
  write_file(dir + "/ORDERS.DBF", orders);

  const Views v = views(dir);
  EXPECT_EQ(v.check.status, 1) << v.check.out;
  EXPECT_TRUE(contains(v.check.out, "record beyond the 30 records of form 1")) << v.check.out;
  EXPECT_EQ(v.dump.status, 1) << v.dump.out;
  EXPECT_TRUE(contains(v.dump.out, "kvtool: record 30 is not in the data file")) << v.dump.out;
  EXPECT_EQ(v.export_.status, 1) << v.export_.out;
  EXPECT_TRUE(contains(v.export_.out, "2 entries of C:\\CUSTNO.IDX lead past the end of C:\\ORDERS.DBF"))
      << v.export_.out;
  // The one customer within the file but without its order is not damage,
  // and each of the three says so alike.
  const std::string note = "1 record of form 1 has no record of form 2 yet (record 29)";
  for (const auto *r : {&v.check, &v.dump, &v.export_}) EXPECT_TRUE(contains(r->out, note)) << r->out;
}

// Orders beyond the last customer have no customer: check reported them
// and exited 1 while dump and export passed over them with exit 0.
TEST_F(KvtoolRelational, OrdersWithoutACustomerAreDamageForAllThree) {
  const std::string dir = sample("shop", false);
  std::string orders = read_file(dir + "/ORDERS.DBF");
  const std::string last = orders.substr(orders.size() - kvtest::u32(orders, 12));
  orders += last + last;  // two orders for customers 32 and 33, who never were
  orders[4] = 34;
  write_file(dir + "/ORDERS.DBF", orders);

  const Views v = views(dir);
  const std::string line = "records 32 and 33 have no base record: form 1 holds 32";
  EXPECT_EQ(v.check.status, 1) << v.check.out;
  EXPECT_TRUE(contains(v.check.out, "record 33 has no base record: form 1 holds 32")) << v.check.out;
  EXPECT_EQ(v.dump.status, 1) << v.dump.out;
  EXPECT_TRUE(contains(v.dump.out, "kvtool: C:\\ORDERS.DBF: " + line + " (left out)")) << v.dump.out;
  EXPECT_EQ(v.export_.status, 1) << v.export_.out;
  EXPECT_TRUE(contains(v.export_.out, "kvtool: C:\\ORDERS.DBF: " + line + " (left out)")) << v.export_.out;
  const auto all = kvtool_in(dir, "dump SHOP.FRM 2 --all");
  EXPECT_EQ(all.status, 1) << all.out;
  EXPECT_TRUE(contains(all.out, line)) << all.out;
}

}  // namespace
