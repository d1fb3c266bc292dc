// kvtool export --postgres into a server of the test's own: the sample's
// tables as the SQLite export has them, cell for cell, a relational form
// short of records, a form with a field of every type (the types and names
// of the SQLite export, text that looks like SQL only text, and a value its
// column cannot hold told).
#include <gtest/gtest.h>
#include <kv/postgres_server.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "load_fixture.h"

namespace {

using kvtest::contains;
using kvtest::KvtoolLoad;

// RFC 4180 rows, as psql --csv and sqlite3 -csv print them.
std::vector<std::vector<std::string>> csv_rows(const std::string &text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool in_quotes = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_quotes && c == '"' && i + 1 < text.size() && text[i + 1] == '"') cell += '"', ++i;
    else if (c == '"') in_quotes = !in_quotes;
    else if (in_quotes) cell += c;
    else if (c == ',') rows.back().push_back(cell), cell.clear();
    else if (c == '\n') rows.back().push_back(cell), cell.clear(), rows.emplace_back();
    else if (c != '\r') cell += c;
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// The same cell in both databases: the same text, or the same number
// (SQLite prints REAL 1500.0 where PostgreSQL prints 1500).
bool same_cell(const std::string &a, const std::string &b) {
  if (a == b) return true;
  char *end_a = nullptr, *end_b = nullptr;
  const double x = std::strtod(a.c_str(), &end_a), y = std::strtod(b.c_str(), &end_b);
  return !a.empty() && !b.empty() && *end_a == '\0' && *end_b == '\0' && x == y;
}

class KvtoolPostgresExport : public KvtoolLoad {
 protected:
  std::string query(const std::string &sql) {
    std::string out;
    EXPECT_EQ(server_.psql(sql, out), 0) << sql << "\n" << out;
    return out;
  }
  std::string export_postgres(const std::string &args) const {
    return "export --postgres " + kvtest::shell_quote(server_.conninfo()) + " " + args;
  }
  // Table `table` as export --sqlite wrote it into dir/shop.db and as
  // export --postgres wrote it: the same columns, rows and values.
  void expect_same_as_sqlite(const std::string &dir, const std::string &table) {
    SCOPED_TRACE(table);
    const std::string select = "SELECT * FROM \"" + table + "\" ORDER BY recno";
    const auto lite = csv_rows(shell_in(dir, "sqlite3 -csv -header shop.db " + kvtest::shell_quote(select)).out);
    const auto pg = csv_rows(query(select));
    ASSERT_EQ(lite.size(), pg.size());
    ASSERT_GT(pg.size(), 1u);
    EXPECT_EQ(lite[0], pg[0]);  // the column names
    for (std::size_t row = 1; row < pg.size(); ++row) {
      ASSERT_EQ(lite[row].size(), pg[row].size()) << row;
      for (std::size_t col = 0; col < pg[row].size(); ++col)
        EXPECT_TRUE(same_cell(lite[row][col], pg[row][col]))
            << "row " << row << ", " << pg[0][col] << ": " << lite[row][col] << " / " << pg[row][col];
    }
  }
  kv::testing::PostgresServer server_;
};

TEST_F(KvtoolPostgresExport, TheSampleAsTheSqliteExportHasIt) {
  ASSERT_TRUE(server_.ok()) << server_.why();
  const std::string dir = sample("shop", false);
  ASSERT_EQ(kvtool_in(dir, "export --sqlite shop.db SHOP.FRM").status, 0);
  const auto r = kvtool_in(dir, export_postgres("SHOP.FRM"));
  ASSERT_EQ(r.status, 0) << r.out;
  expect_same_as_sqlite(dir, "CUSTOMER");
  expect_same_as_sqlite(dir, "ORDERS");
  EXPECT_EQ(query("SELECT \"Contact\", \"Credit_limit\" FROM \"CUSTOMER\" WHERE \"Customer_no\" = 1001"),
            "Contact,Credit_limit\n\"Abbott, Lena\",500\n");
  EXPECT_EQ(query("SELECT o.\"Item\", o.\"Unit_price\" FROM \"CUSTOMER\" c JOIN \"ORDERS\" o ON o.recno = c.recno "
                  "WHERE c.\"Customer_no\" = 1002"),
            "Item,Unit_price\nPaint brushes,9.5\n");
}

// Customers loaded without their orders: each customer has an order row
// with empty fields, and the export says which have no order yet.
TEST_F(KvtoolPostgresExport, ARelationalFormShortOfRecords) {
  ASSERT_TRUE(server_.ok()) << server_.why();
  const std::string full = sample("full", false), dir = sample("shop", true);
  std::ofstream(dir + "/c.csv", std::ios::binary) << kvtool_in(full, "dump SHOP.FRM 1 --csv").out;
  ASSERT_EQ(kvtool_in(dir, "load SHOP.FRM 1 c.csv").status, 0);
  ASSERT_EQ(kvtool_in(dir, "export --sqlite shop.db SHOP.FRM").status, 0);
  const auto r = kvtool_in(dir, export_postgres("SHOP.FRM"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(contains(r.out,
                       "kvtool: C:\\ORDERS.DBF: note: 32 records of form 1 have no record of form 2 yet (records 0 "
                       "to 31); dump and export show them with empty fields"))
      << r.out;
  EXPECT_TRUE(contains(r.out, "postgres: table ORDERS: 32 records")) << r.out;
  EXPECT_EQ(query("SELECT count(*) FROM \"ORDERS\" WHERE \"Item\" IS NULL AND \"Total\" IS NULL"), "count\n32\n");
  expect_same_as_sqlite(dir, "ORDERS");
}

TEST_F(KvtoolPostgresExport, EveryFieldTypeWithSafeNames) {
  ASSERT_TRUE(server_.ok()) << server_.why();
  kvtest::FormCells form;
  make_all_types(form, 1);
  ASSERT_EQ(add_all_types(form, {"12   ",    "Ann     ", "Bo b    ", "O'Neil", "Jo  ", "-7  ", "A-1/#,",
                                 "');--",    "ab    ",   "      ",   "Lee  ",  "Al ",  "1 2 ", " -34",
                                 "  x-1   ", "DROP t;",  " -3  ",    "5 ",     " 2",   " 9",   "96"}),
            0);
  do_Close();
  const auto r = kvtool(export_postgres("C:\\TEST.FRM 1"));
  // "1 2" in a number field: SQLite keeps the text, a bigint column cannot.
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "\"Count\" holds \"1 2\", not a number; the column is left NULL")) << r.out;
  EXPECT_TRUE(contains(r.out, "postgres: table ALL1: 1 records")) << r.out;
  EXPECT_EQ(query("SELECT string_agg(column_name || ' ' || data_type, ', ' ORDER BY ordinal_position) "
                  "FROM information_schema.columns WHERE table_name = 'ALL1'"),
            "string_agg\n\"recno bigint, No bigint, Name text, Right_name text, Person text, Code bigint, Part text, "
            "Tag text, Note text, Note_2 text, Say_hi text, Count bigint, Total bigint, Ref text, Text text, "
            "Price double precision, Since date\"\n");
  EXPECT_EQ(query("SELECT \"No\", \"Person\", \"Code\", \"Tag\", \"Note_2\" IS NULL, \"Count\" IS NULL, \"Total\", "
                  "\"Ref\", \"Text\", \"Price\", \"Since\" FROM \"ALL1\""),
            "No,Person,Code,Tag,?column?,?column?,Total,Ref,Text,Price,Since\n"
            "12,\"O'Neil, Jo\",-7,');--,t,t,-34,  x-1,DROP t;,-3.5,1996-02-09\n");
  // The primary key and an index per key field.
  EXPECT_EQ(query("SELECT count(*) FROM pg_indexes WHERE tablename = 'ALL1'"), "count\n8\n");
}

}  // namespace
