// kvtool export --postgres of a form with a field of every type, into a
// server of the test's own: the types and names of the SQLite export, text
// that looks like SQL only text, and a value its column cannot hold told.
#include <gtest/gtest.h>
#include <kv/postgres_server.h>

#include "load_fixture.h"

namespace {

using kvtest::contains;
using kvtest::KvtoolLoad;

class KvtoolPostgresExport : public KvtoolLoad {
 protected:
  std::string query(const std::string &sql) {
    std::string out;
    EXPECT_EQ(server_.psql(sql, out), 0) << sql << "\n" << out;
    return out;
  }
  kv::testing::PostgresServer server_;
};

TEST_F(KvtoolPostgresExport, EveryFieldTypeWithSafeNames) {
  ASSERT_TRUE(server_.ok()) << server_.why();
  kvtest::FormCells form;
  make_all_types(form, 1);
  ASSERT_EQ(add_all_types(form, {"12   ",    "Ann     ", "Bo b    ", "O'Neil", "Jo  ", "-7  ", "A-1/#,",
                                 "');--",    "ab    ",   "      ",   "Lee  ",  "Al ",  "1 2 ", " -34",
                                 "  x-1   ", "DROP t;",  " -3  ",    "5 ",     " 2",   " 9",   "96"}),
            0);
  do_Close();
  const auto r = kvtool("export --postgres " + kvtest::shell_quote(server_.conninfo()) + " C:\\TEST.FRM 1");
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
            "12,\"O'Neil,Jo\",-7,');--,t,t,-34,  x-1,DROP t;,-3.5,1996-02-09\n");
  // The primary key and an index per key field.
  EXPECT_EQ(query("SELECT count(*) FROM pg_indexes WHERE tablename = 'ALL1'"), "count\n8\n");
}

}  // namespace
