// kvtool export --postgres against a real server of the test's own: the
// sample's tables read back with psql and compared with kvtool dump --csv,
// the column types and keys, a table already there, --replace, a failure
// part way that leaves the database as it was, and the usage errors.
#include <gtest/gtest.h>
#include <kv/postgres_server.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv::testing::PostgresServer;

struct Result {
  int status = -1;
  std::string out, err;
};

std::string read_file(const fs::path &p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// RFC 4180 rows; an unquoted empty cell (psql's NULL) is told apart from "".
struct Cell {
  std::string text;
  bool null = false;
};
std::vector<std::vector<Cell>> parse_csv(const std::string &text) {
  std::vector<std::vector<Cell>> rows;
  std::vector<Cell> row;
  Cell cell;
  bool quoted = false, in_quotes = false;
  const auto end_cell = [&] {
    cell.null = !quoted && cell.text.empty();
    row.push_back(cell);
    cell = Cell{};
    quoted = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_quotes) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') cell.text += '"', ++i;
      else if (c == '"') in_quotes = false;
      else cell.text += c;
    } else if (c == '"') in_quotes = quoted = true;
    else if (c == ',') end_cell();
    else if (c == '\r') continue;
    else if (c == '\n') {
      end_cell();
      rows.push_back(row);
      row.clear();
    } else cell.text += c;
  }
  if (!row.empty() || !cell.text.empty()) end_cell(), rows.push_back(row);
  return rows;
}

std::string trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// A cell of kvtool dump --csv as the column of its type holds it, in the
// words psql prints it: numbers plain, money to the cent, dates ISO, empty
// fields NULL, a name's parts as people read them ("Abbott      ,Lena" is
// "Abbott, Lena").
std::string as_column(const std::string &type, const std::string &text) {
  const std::string t = trim(text);
  const bool blank = t.empty() || t == "." || t == "/  /";
  if (type == "bigint") return blank ? "NULL" : std::to_string(std::stoll(t));
  if (type == "double precision") {
    if (blank) return "NULL";
    char money[64];
    std::snprintf(money, sizeof money, "%.2f", std::stod(t));
    return money;
  }
  if (type == "date") {
    if (blank) return "NULL";
    return "19" + t.substr(6, 2) + "-" + t.substr(0, 2) + "-" + t.substr(3, 2);
  }
  if (text.find_first_not_of(' ') == std::string::npos) return "NULL";
  const auto comma = text.find(',');
  if (comma == std::string::npos || comma == 0 || text[comma - 1] != ' ') return text;
  return trim(text.substr(0, comma)) + ", " + trim(text.substr(comma + 1));
}
std::string from_psql(const std::string &type, const Cell &c) {
  if (c.null) return "NULL";
  if (type == "double precision") {
    char money[64];
    std::snprintf(money, sizeof money, "%.2f", std::stod(c.text));
    return money;
  }
  return c.text;
}

class PostgresExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok()) << server_.why();
    char name[] = "/tmp/kv-pgexport-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    ASSERT_EQ(run(std::string(KV_TEST_BIN_DIR) + "/mksample " + q(dir_.string())).status, 0);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  static std::string q(const std::string &s) { return PostgresServer::quoted(s); }
  Result run(const std::string &command) const {
    const std::string out = (dir_ / "out.txt").string(), err = (dir_ / "err.txt").string();
    const int raw = std::system(("cd " + q(dir_.string()) + " && " + command + " >" + q(out) + " 2>" + q(err)).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
  }
  Result kvtool(const std::string &args) const {
    return run("env -u KORVANE_DRIVE_C " + std::string(KV_TEST_BIN_DIR) + "/kvtool " + args);
  }
  Result export_all(const std::string &more = "") const {
    return kvtool("export --postgres " + q(server_.conninfo()) + " SHOP.FRM" + more);
  }
  std::string sql(const std::string &statement) const {
    std::string out;
    EXPECT_EQ(server_.psql(statement, out), 0) << statement << "\n" << out;
    return out;
  }
  // The single value a query gives (CSV without its header line).
  std::string value(const std::string &statement) const {
    const auto rows = parse_csv(sql(statement));
    return rows.size() == 2 && rows[1].size() == 1 ? (rows[1][0].null ? "NULL" : rows[1][0].text) : "?";
  }

  PostgresServer server_;
  fs::path dir_;
};

TEST_F(PostgresExport, RoundTripGivesWhatDumpCsvShows) {
  const Result r = export_all();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "postgres: table CUSTOMER: 32 records\npostgres: table ORDERS: 32 records\n");
  EXPECT_EQ(r.err, "");
  for (const auto &[form, table] : std::map<int, std::string>{{1, "CUSTOMER"}, {2, "ORDERS"}}) {
    SCOPED_TRACE(table);
    const auto types = parse_csv(sql("SELECT data_type FROM information_schema.columns WHERE table_name = '" + table +
                                     "' ORDER BY ordinal_position"));
    const auto stored = parse_csv(sql("SELECT * FROM \"" + table + "\" ORDER BY recno"));
    const Result dump = kvtool("dump SHOP.FRM " + std::to_string(form) + " --csv --all");
    ASSERT_EQ(dump.status, 0) << dump.err;
    const auto dumped = parse_csv(dump.out);
    ASSERT_EQ(stored.size(), dumped.size());
    ASSERT_EQ(types.size(), stored[0].size() + 1);  // with its header line
    EXPECT_EQ(stored[0][0].text, "recno");
    for (std::size_t row = 1; row < stored.size(); ++row) {
      ASSERT_EQ(stored[row].size(), dumped[row].size() + 1) << row;
      EXPECT_EQ(stored[row][0].text, std::to_string(row - 1));
      for (std::size_t col = 0; col < dumped[row].size(); ++col) {
        const std::string &type = types[col + 2][0].text;
        EXPECT_EQ(from_psql(type, stored[row][col + 1]), as_column(type, dumped[row][col].text))
            << "row " << row << ", column " << stored[0][col + 1].text;
      }
    }
  }
}

TEST_F(PostgresExport, ColumnsAreTypedAndEveryKeyFieldIsIndexed) {
  ASSERT_EQ(export_all(" 1").status, 0);
  EXPECT_EQ(sql("SELECT column_name, data_type FROM information_schema.columns WHERE table_name = 'CUSTOMER' "
                "ORDER BY ordinal_position"),
            "column_name,data_type\nrecno,bigint\nCustomer_no,bigint\nName,text\nContact,text\nCity,text\n"
            "Phone,text\nCustomer_since,date\nCredit_limit,double precision\n");
  EXPECT_EQ(sql("SELECT indexdef FROM pg_indexes WHERE tablename = 'CUSTOMER' ORDER BY indexdef"),
            "indexdef\n"
            "\"CREATE INDEX \"\"CUSTOMER_Customer_no_idx\"\" ON public.\"\"CUSTOMER\"\" USING btree "
            "(\"\"Customer_no\"\")\"\n"
            "\"CREATE INDEX \"\"CUSTOMER_Name_idx\"\" ON public.\"\"CUSTOMER\"\" USING btree (\"\"Name\"\")\"\n"
            "\"CREATE UNIQUE INDEX \"\"CUSTOMER_pkey\"\" ON public.\"\"CUSTOMER\"\" USING btree (recno)\"\n");
  EXPECT_EQ(value("SELECT \"Customer_since\" FROM \"CUSTOMER\" WHERE \"Customer_no\" = 1005"), "1984-05-01");
  EXPECT_EQ(value("SELECT to_regclass('\"ORDERS\"')"), "NULL");  // only the form asked for
}

TEST_F(PostgresExport, AnExistingTableIsRefusedUnlessReplaced) {
  sql("CREATE TABLE \"ORDERS\" (mine integer); INSERT INTO \"ORDERS\" VALUES (7)");
  const Result refused = export_all();
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("the database has a table ORDERS already; --replace replaces it"), std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.out, "");
  // CUSTOMER, made and loaded before ORDERS was met, went back with it.
  EXPECT_EQ(value("SELECT to_regclass('\"CUSTOMER\"')"), "NULL");
  EXPECT_EQ(value("SELECT mine FROM \"ORDERS\""), "7");

  for (int round = 0; round < 2; ++round) {
    const Result replaced = export_all(" --replace");
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(value("SELECT count(*) FROM \"ORDERS\""), "32");
    EXPECT_EQ(value("SELECT count(*) FROM \"CUSTOMER\""), "32");
  }
  EXPECT_EQ(value("SELECT count(*) FROM information_schema.columns WHERE table_name = 'ORDERS' AND "
                  "column_name = 'mine'"),
            "0");
}

// A failure after one table's rows are in (here a trigger of the database
// that refuses to create ORDERS) leaves the database as it was before the
// export, the tables it was to replace included.
TEST_F(PostgresExport, AFailurePartWayLeavesTheDatabaseAsItWas) {
  ASSERT_EQ(export_all().status, 0);
  sql("DELETE FROM \"CUSTOMER\" WHERE recno >= 5");
  sql("CREATE FUNCTION refuse_orders() RETURNS event_trigger LANGUAGE plpgsql AS $$ BEGIN "
      "IF EXISTS (SELECT 1 FROM pg_event_trigger_ddl_commands() WHERE object_identity = 'public.\"ORDERS\"') THEN "
      "RAISE EXCEPTION 'no orders today'; END IF; END $$; "
      "CREATE EVENT TRIGGER refuse ON ddl_command_end WHEN TAG IN ('CREATE TABLE') EXECUTE FUNCTION refuse_orders()");
  const Result failed = export_all(" --replace");
  EXPECT_EQ(failed.status, 2);
  EXPECT_NE(failed.err.find("no orders today"), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("nothing was written to the database"), std::string::npos) << failed.err;
  EXPECT_EQ(value("SELECT count(*) FROM \"CUSTOMER\""), "5");
  EXPECT_EQ(value("SELECT count(*) FROM \"ORDERS\""), "32");
}

// Bytes of a record changed behind the programs' backs: a date no calendar
// has goes in as NULL with a message (exit status 1), a byte beyond ASCII
// in a name goes in as its code page 437 character, as the screen shows
// it; the other records are whole.
TEST_F(PostgresExport, DamagedValuesAreToldAndTextIsReadAsCodePage437) {
  const fs::path data = dir_ / "CUSTOMER.DBF";
  std::string bytes = read_file(data);
  const auto name = bytes.find("Abbott Hardware");
  const auto since = bytes.find("010180", name);
  ASSERT_NE(name, std::string::npos);
  ASSERT_NE(since, std::string::npos);
  bytes.replace(since, 6, "023080");
  bytes.replace(name, 15, "Abb\xE9tt Hardware");
  std::ofstream(data, std::ios::binary) << bytes;

  const Result r = export_all(" 1");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("\"Customer since\" holds \"02/30/80\", not a date; the column is left NULL"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Latin-1"), std::string::npos) << r.err;
  EXPECT_EQ(value("SELECT count(*) FROM \"CUSTOMER\""), "32");
  EXPECT_EQ(value("SELECT \"Customer_since\" IS NULL FROM \"CUSTOMER\" WHERE recno = 0"), "t");
  EXPECT_EQ(value("SELECT \"Name\" FROM \"CUSTOMER\" WHERE recno = 0"), "Abb\xCE\x98tt Hardware");  // 0xE9 is Θ
  EXPECT_EQ(value("SELECT \"Customer_since\" FROM \"CUSTOMER\" WHERE recno = 1"), "1981-02-08");
}

TEST_F(PostgresExport, WrongArgumentsAndAnUnreachableServerAreUsageErrors) {
  const std::string unreachable = q("host=" + (dir_ / "no-server").string() + " dbname=postgres");
  for (const std::string &args :
       {std::string("export --postgres"), "export --postgres " + unreachable,
        "export --postgres " + unreachable + " SHOP.FRM 1 2", "export --postgres " + unreachable + " SHOP.FRM --force",
        "export --postgres " + unreachable + " SHOP.FRM 18"}) {
    const Result r = kvtool(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("usage: kvtool export --postgres CONNINFO FORMFILE [N] [--replace]"), std::string::npos)
        << args << "\n"
        << r.err;
  }
  const Result r = kvtool("export --postgres " + unreachable + " SHOP.FRM");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("kvtool: PostgreSQL: "), std::string::npos) << r.err;
}

}  // namespace
