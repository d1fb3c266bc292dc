// kvtool export --sqlite: the records of the forms in a new SQLite
// database, read back with the sqlite3 command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "load_fixture.h"

namespace {

using kvtest::contains;
using kvtest::KvtoolLoad;
using kvtest::read_file;

// Each test prepares a directory with the inherited fixture, runs kvtool there as a separate
// process, checks its status and messages, and then looks into the database through query, which
// starts sqlite3 as another process. Nothing is shared between tests but these helpers; within a
// test, state lives in the files, so the order of the runs matters. Database paths are built from
// the full path of the test's directory, because query runs in root() and not in the sample's
// directory.
class KvtoolExport : public KvtoolLoad {
 protected:
  // What the sqlite3 command prints for sql on db.
  std::string query(const std::string &db, const std::string &sql) {
    // Quoting keeps SQL with its own single quotes one shell argument. The output holds both
    // streams, so an sqlite3 error shows up in the comparison.
    return shell_in(root().string(), "sqlite3 " + kvtest::shell_quote(db) + " " + kvtest::shell_quote(sql)).out;
  }
};

TEST_F(KvtoolExport, TheSampleAsSqlTables) {
  const std::string dir = sample("shop", false);
  const auto r = kvtool_in(dir, "export --sqlite shop.db SHOP.FRM");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "shop.db: table CUSTOMER: 32 records\nshop.db: table ORDERS: 32 records\n");
  const std::string db = dir + "/shop.db";
  EXPECT_EQ(query(db, "SELECT count(*) FROM CUSTOMER"), "32\n");
  // Record numbers count from 0, so recno 4 is the fifth record. The date comes out as YYYY-MM-DD,
  // though the form holds MM/DD/YY.
  EXPECT_EQ(query(db, "SELECT recno, Name, City, Customer_since, Credit_limit FROM CUSTOMER WHERE Customer_no = 1005"),
            "4|Ellis and Sons|Greenville|1984-05-01|1500.0\n");
  // In LIKE each _ matches exactly one character. A NULL date would not be counted here, since
  // NULL NOT LIKE gives NULL.
  EXPECT_EQ(query(db, "SELECT count(*) FROM CUSTOMER WHERE Customer_since NOT LIKE '19__-__-__'"), "0\n");
  // typeof tells how the value is stored, not the declared type of its column.
  EXPECT_EQ(query(db, "SELECT typeof(Customer_no), typeof(Credit_limit), typeof(Customer_since) FROM CUSTOMER LIMIT 1"),
            "integer|real|text\n");
  // The order of a customer has the customer's record number.
  EXPECT_EQ(query(db,
                  "SELECT o.Item, o.Unit_price FROM CUSTOMER c JOIN ORDERS o ON o.recno = c.recno "
                  "WHERE c.Customer_no = 1002"),
            "Paint brushes|9.5\n");
  // One index for each key field, named table_column; ORDERS adds none.
  EXPECT_EQ(query(db, "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"),
            "CUSTOMER_Customer_no\nCUSTOMER_Name\n");
  // Only the database itself was written.
  EXPECT_FALSE(std::filesystem::exists(dir + "/shop.db-journal"));
}

// Customers loaded without their orders: each customer has an order row
// with empty fields, and the export says which have no order yet.
TEST_F(KvtoolExport, ARelationalFormShortOfRecords) {
  const std::string full = sample("full", false), dir = sample("shop", true);
  // The temporary stream is closed at the end of this statement, so c.csv is complete before load
  // reads it.
  std::ofstream(dir + "/c.csv", std::ios::binary) << kvtool_in(full, "dump SHOP.FRM 1 --csv").out;
  ASSERT_EQ(kvtool_in(dir, "load SHOP.FRM 1 c.csv").status, 0);
  const auto r = kvtool_in(dir, "export --sqlite shop.db SHOP.FRM");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(contains(r.out,
                       "kvtool: C:\\ORDERS.DBF: note: 32 records of form 1 have no record of form 2 yet (records 0 "
                       "to 31); dump and export show them with empty fields"))
      << r.out;
  EXPECT_EQ(query(dir + "/shop.db", "SELECT (SELECT count(*) FROM CUSTOMER), (SELECT count(*) FROM ORDERS)"),
            "32|32\n");
  // Empty fields must be NULL, for text and numbers alike; an empty string would not be counted.
  EXPECT_EQ(query(dir + "/shop.db", "SELECT count(*) FROM ORDERS WHERE Item IS NULL AND Total IS NULL"), "32\n");
}

TEST_F(KvtoolExport, RefusesToOverwriteUnlessForced) {
  const std::string dir = sample("shop", false);
  std::ofstream(dir + "/old.db") << "keep me";
  const auto refused = kvtool_in(dir, "export --sqlite old.db SHOP.FRM 1");
  EXPECT_EQ(refused.status, 2) << refused.out;
  EXPECT_TRUE(contains(refused.out, "old.db exists; --force replaces it")) << refused.out;
  std::ifstream kept(dir + "/old.db");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

  const auto forced = kvtool_in(dir, "export --sqlite old.db SHOP.FRM 1 --force");
  EXPECT_EQ(forced.status, 0) << forced.out;
  EXPECT_EQ(query(dir + "/old.db", "SELECT count(*) FROM CUSTOMER"), "32\n");
  // Form number 1 limits the export to one table, so ORDERS must be absent.
  EXPECT_EQ(query(dir + "/old.db", "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "1\n");

  // --force never replaces the files of the forms themselves.
  const std::string dbf = read_file(dir + "/CUSTOMER.DBF");
  const auto own = kvtool_in(dir, "export --sqlite CUSTOMER.DBF SHOP.FRM --force");
  EXPECT_EQ(own.status, 2) << own.out;
  EXPECT_TRUE(contains(own.out, "CUSTOMER.DBF is a file of the form file")) << own.out;
  EXPECT_EQ(read_file(dir + "/CUSTOMER.DBF"), dbf);

  EXPECT_EQ(kvtool_in(dir, "export old.db SHOP.FRM").status, 2);
  EXPECT_EQ(kvtool_in(dir, "export --sqlite new.db SHOP.FRM 3").status, 2) << "form 3 has no files";
  // A refused export must not leave an empty database behind.
  EXPECT_FALSE(std::filesystem::exists(dir + "/new.db"));
}

// Names come from labels made safe and unique; values are bound, so text
// that looks like SQL is only text.
TEST_F(KvtoolExport, EveryFieldTypeWithSafeNames) {
  kvtest::FormCells form;
  make_all_types(form, 1);
  // The 21 cells fill 16 fields: Person, Say hi and Price take two cells each, Since three.
  ASSERT_EQ(add_all_types(form, {"12   ",    "Ann     ", "Bo b    ", "O'Neil", "Jo  ", "-7  ", "A-1/#,",
                                 "');--",    "ab    ",   "      ",   "Lee  ",  "Al ",  "1 2 ", " -34",
                                 "  x-1   ", "DROP t;",  " -3  ",    "5 ",     " 2",   " 9",   "96"}),
            0);
  // make_all_types left the files open in this process; they are closed before kvtool reads them.
  do_Close();
  const auto r = kvtool("export --sqlite '" + host("all.db").string() + "' C:\\TEST.FRM 1");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string db = host("all.db").string();
  // The second "Note:" label becomes Note_2, and Say "hi": loses its quotes and colon.
  EXPECT_EQ(query(db, "SELECT sql FROM sqlite_master WHERE name = 'ALL1'"),
            "CREATE TABLE \"ALL1\" (\"recno\" INTEGER PRIMARY KEY, \"No\" INTEGER, \"Name\" TEXT, \"Right_name\" TEXT, "
            "\"Person\" TEXT, \"Code\" INTEGER, \"Part\" TEXT, \"Tag\" TEXT, \"Note\" TEXT, \"Note_2\" TEXT, "
            "\"Say_hi\" TEXT, \"Count\" INTEGER, \"Total\" INTEGER, \"Ref\" TEXT, \"Text\" TEXT, \"Price\" REAL, "
            "\"Since\" DATE)\n");
  // quote() tells NULL from empty text and numbers from strings: Count "1 2 " is no number and
  // stays '1 2' even in an INTEGER column. Price joins " -3  " and "5 " to -3.5, the cents cell
  // being read as digits after the point.
  EXPECT_EQ(query(db,
                  "SELECT quote(No), Person, quote(Code), Tag, quote(Note_2), quote(Count), quote(Total), "
                  "Ref, Text, Price, Since FROM ALL1"),
            "12|O'Neil, Jo|-7|');--|NULL|'1 2'|-34|  x-1|DROP t;|-3.5|1996-02-09\n");
  // Seven key fields give seven indexes; recno adds none, as an INTEGER PRIMARY KEY is SQLite's
  // own row id.
  EXPECT_EQ(query(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"), "7\n");
}

}  // namespace
