// kvtool load: CSV rows into a form through the entry checks and do_Add.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

#include "load_fixture.h"

namespace {

using kvtest::contains;
using kvtest::KvtoolLoad;
using kvtest::read_file;
using kvtest::write_file;

TEST_F(KvtoolLoad, SampleRoundTripGivesTheSameRecordsAndFiles) {
  const std::string full = sample("full", false), empty = sample("empty", true);
  for (const char *n : {"1", "2"}) {
    const auto dumped = kvtool_in(full, std::string("dump SHOP.FRM ") + n + " --csv");
    ASSERT_EQ(dumped.status, 0) << dumped.out;
    write_file(full + "/form" + n + ".csv", dumped.out);
    const auto loaded = kvtool_in(empty, std::string("load SHOP.FRM ") + n + " '" + full + "/form" + n + ".csv'");
    EXPECT_EQ(loaded.status, 0) << loaded.out;
    EXPECT_EQ(loaded.out, std::string("form ") + n + ": 32 rows loaded, 0 refused\n");
    EXPECT_EQ(kvtool_in(empty, std::string("dump SHOP.FRM ") + n + " --csv").out, dumped.out);
  }
  // The customers went in in key order, as mksample inserted them: the
  // files are the same byte for byte.
  for (const char *file : {"CUSTOMER.DBF", "ORDERS.DBF", "CUSTNO.IDX", "CUSTNAME.IDX"})
    EXPECT_EQ(read_file(empty + "/" + file), read_file(full + "/" + file)) << file;
  const auto check = kvtool_in(empty, "check SHOP.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST_F(KvtoolLoad, EveryFieldTypeRoundTrips) {
  kvtest::FormCells form;
  make_all_types(form, 1);
  // Typed as a user types: right-aligned keys at the left, blanks before
  // data, signs, single-digit months and days, leading blanks in the
  // fields that keep their data as typed.
  const std::vector<std::vector<std::string>> rows = {
      {"12   ",    "  Ann   ",  "Bo b    ", "O'Neil", "Jo  ", "7   ", "A-1/#,",
       "t,\"x  ",  "ab    ",    "c d   ",   "Lee  ",  "Al ",  "-12 ", " 3 4",
       "  x-1   ", " a\"b,c  ", " -3  ",    "5 ",     " 2",   " 9",   "96"},
      {"345  ",    "Zed     ", "Y       ", "Kim   ", "Max ", "  9 ", "ZZ9   ",
       "~!@   ",   "      ",   "      ",   "     ",  "   ",  "    ", "    ",
       "        ", "        ", "     ",    "  ",     "  ",   "  ",   "  "},
      {"99999",    "Ann     ", "Bo b    ", "Smith ", "    ", "+5  ", "B     ",
       "q     ",   "xyz   ",   "     a",   "A.B  ",  "C:D",  "1 2 ", "+1  ",
       "#9      ", "        ", "99999",    "99",     "12",   "31",   "99"},
  };
  for (const auto &r : rows) ASSERT_EQ(add_all_types(form, r), 0) << errfunc;
  do_Close();
  kvtest::FormCells copy;
  make_all_types(copy, 2);
  do_Close();

  const auto dumped = kvtool("dump C:\\TEST.FRM 1 --csv");
  ASSERT_EQ(dumped.status, 0) << dumped.out;
  EXPECT_TRUE(contains(dumped.out, "12,Ann,Bo b,\"O'Neil,Jo\",7,\"A-1/#,\",\"t,\"\"x\",ab,c d,\"Lee  ,Al\",-12,"))
      << dumped.out;
  EXPECT_TRUE(contains(dumped.out, "  x-1,\" a\"\"b,c\",   -3.5 ,2 /9 /96")) << dumped.out;
  write_file(host("all.csv").string(), dumped.out);
  const auto loaded = kvtool("load C:\\TEST.FRM 2 '" + host("all.csv").string() + "'");
  EXPECT_EQ(loaded.status, 0) << loaded.out;
  EXPECT_EQ(kvtool("dump C:\\TEST.FRM 2 --csv").out, dumped.out);
  // Inserted in the order of the first key: the same records, byte for byte.
  EXPECT_EQ(get("ALL2.DBF"), get("ALL1.DBF"));
  const auto check = kvtool("check C:\\TEST.FRM 2");
  EXPECT_EQ(check.status, 0) << check.out;
}

// A value as a spreadsheet holds it goes in as a user would type it.
TEST_F(KvtoolLoad, ValuesAsPeopleWriteThem) {
  const std::string dir = sample("shop", true);
  write_file(dir + "/new.csv",
             "\xEF\xBB\xBF"  // a spreadsheet's mark and header
             "customer no, NAME ,Contact,city,phone,customer since,$\n"
             "2001,New Shop,\"Smith, Jo\",Leeds,555-1,1996-02-29,12.5\n"
             "2002,Other Shop,Brown,York,,2/9/96,-7\n"
             "2003,Third Shop,,Hull,,12/31/1999,\n");
  const auto loaded = kvtool_in(dir, "load SHOP.FRM 1 new.csv");
  EXPECT_EQ(loaded.status, 0) << loaded.out;
  EXPECT_EQ(loaded.out, "form 1: 3 rows loaded, 0 refused\n");
  const auto dumped = kvtool_in(dir, "dump SHOP.FRM 1 --csv");
  EXPECT_TRUE(contains(dumped.out, "2001,New Shop,\"Smith       ,Jo\",Leeds,555-1,02/29/96,   12.50\r\n"))
      << dumped.out;
  EXPECT_TRUE(contains(dumped.out, "2002,Other Shop,\"Brown       ,\",York,,02/09/96,   -7.00\r\n")) << dumped.out;
  // Empty fields, the name and the money field among them, are empty cells.
  EXPECT_TRUE(contains(dumped.out, "2003,Third Shop,,Hull,,12/31/99,\r\n")) << dumped.out;
}

// One bad row of each kind: every good row goes in, each bad one is
// reported with its line, column and message, and the files stay sound.
TEST_F(KvtoolLoad, BadRowsAreReportedAndTheRestGoesIn) {
  const std::string dir = sample("shop", false);
  std::string csv =
      "Customer no,Name,Contact,City,Phone,Customer since,$\r\n"
      "3001,Good One,,Leeds,,,\r\n"
      "3002,B4d Name,,Leeds,,,\r\n"               // 3: the entry check of an Alpha key
      "1005,Copy Cat,,Leeds,,,\r\n"               // 4: a unique key already there
      ",No Number,,Leeds,,,\r\n"                  // 5: an empty key
      "3003,Short Row\r\n"                        // 6: too few columns
      "3004,Long City,,Wolverhampton Xyz,,,\r\n"  // 7: longer than its field
      "3005,Good Two,,York,,02/30/96,\r\n"        // 8: a day February does not have
      "3006,Good Three,,York,,,\r\n";
  csv += "3007,Nul" + std::string(1, '\0') + "Byte,,York,,,\r\n";  // 10
  csv += "3008,Bad \xC3(,,York,,,\r\n";                            // 11: invalid UTF-8
  csv += "3009,Caf\xC3\xA9,,York,,,\r\n";                          // 12: above 0x7E
  csv += "3010," + std::string(5000, 'x') + "\r\n";                // 13: longer than any record
  csv += "3011,Good Four,,Hull,,,\r\n";
  csv += "3001,Again,,Hull,,,\r\n";  // 15: a duplicate of a row of this file
  write_file(dir + "/bad.csv", csv);
  const auto r = kvtool_in(dir, "load SHOP.FRM 1 bad.csv");
  EXPECT_EQ(r.status, 1) << r.out;
  const char *expected[] = {
      "bad.csv:3: column \"Name\": Entry must be alphabetic types.",
      "bad.csv:4: column \"Customer no\": Duplicate key values are not allowed. (key \"1005  \")",
      "bad.csv:5: column \"Customer no\": Please enter your key.",
      "bad.csv:6: the row has 2 columns; the form has 7 fields",
      "bad.csv:7: column \"City\": \"Wolverhampton Xyz\" is longer than its field (16 cells)",
      "bad.csv:8: column \"Customer since\": Invalid day.",
      "bad.csv:10: column \"Name\": the value holds a NUL byte",
      "bad.csv:11: column \"Name\": the value is not UTF-8",
      "bad.csv:12: column \"Name\": Entry must be alphabetic types.",
      "bad.csv:13: the row is longer than any record of the form",
      "bad.csv:15: column \"Customer no\": Duplicate key values are not allowed. (key \"3001  \")",
      "form 1: 3 rows loaded, 11 refused",
  };
  for (const char *line : expected) EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
  const auto dumped = kvtool_in(dir, "dump SHOP.FRM 1 --csv");
  EXPECT_TRUE(contains(dumped.out, "3001,Good One,")) << dumped.out;
  EXPECT_TRUE(contains(dumped.out, "3006,Good Three,")) << dumped.out;
  EXPECT_TRUE(contains(dumped.out, "3011,Good Four,")) << dumped.out;
  EXPECT_FALSE(contains(dumped.out, "Copy Cat")) << dumped.out;
  EXPECT_EQ(kvtest::u32(read_file(dir + "/CUSTOMER.DBF"), 4), 35u);
  const auto check = kvtool_in(dir, "check SHOP.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_TRUE(contains(check.out, "CUSTNAME.IDX: sound: 35 entries")) << check.out;
}

TEST_F(KvtoolLoad, DryRunChecksEveryRowAndWritesNothing) {
  const std::string dir = sample("shop", false);
  write_file(dir + "/rows.csv",
             "4001,Fresh,,Leeds,,,\n1001,Taken,,Leeds,,,\n4001,Twice,,Leeds,,,\n4002,Fine,,York,,,\n");
  const std::string before = read_file(dir + "/CUSTOMER.DBF") + read_file(dir + "/CUSTNO.IDX");
  const auto r = kvtool_in(dir, "load SHOP.FRM 1 rows.csv --dry-run");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "rows.csv:2: column \"Customer no\": Duplicate key")) << r.out;
  EXPECT_TRUE(contains(r.out, "rows.csv:3: column \"Customer no\": Duplicate key")) << r.out;
  EXPECT_TRUE(contains(r.out, "form 1: 2 rows would load, 2 refused (dry run: nothing written)")) << r.out;
  EXPECT_EQ(read_file(dir + "/CUSTOMER.DBF") + read_file(dir + "/CUSTNO.IDX"), before);
}

TEST_F(KvtoolLoad, ReadsStandardInputAndRefusesBadUse) {
  const std::string dir = sample("shop", true);
  write_file(dir + "/one.csv", "5001,Piped In,,Leeds,,,\r\n");
  const auto none = kvtool_in(dir, "load SHOP.FRM 1 - < /dev/null");
  EXPECT_EQ(none.status, 0) << none.out;
  EXPECT_EQ(none.out, "form 1: 0 rows loaded, 0 refused\n");
  const auto one = kvtool_in(dir, "load SHOP.FRM 1 - < '" + dir + "/one.csv'");
  EXPECT_EQ(one.status, 0) << one.out;
  EXPECT_EQ(one.out, "form 1: 1 rows loaded, 0 refused\n");
  EXPECT_EQ(kvtool_in(dir, "load SHOP.FRM 1").status, 2);
  EXPECT_EQ(kvtool_in(dir, "load SHOP.FRM 1 missing.csv").status, 2);
  EXPECT_EQ(kvtool_in(dir, "load SHOP.FRM 3 - < /dev/null").status, 2) << "form 3 has no files";
  EXPECT_EQ(kvtool_in(dir, "load NONE.FRM 1 - < /dev/null").status, 2);
  // A data file of another record size, then none at all: the files cannot be used.
  std::string dbf = read_file(dir + "/CUSTOMER.DBF");
  dbf[12] = static_cast<char>(dbf[12] + 1);
  write_file(dir + "/CUSTOMER.DBF", dbf);
  const auto other = kvtool_in(dir, "load SHOP.FRM 1 one.csv");
  EXPECT_EQ(other.status, 2) << other.out;
  EXPECT_TRUE(contains(other.out, "makes records of")) << other.out;
  std::filesystem::remove(dir + "/CUSTOMER.DBF");
  EXPECT_EQ(kvtool_in(dir, "load SHOP.FRM 1 one.csv").status, 2);
}

}  // namespace

namespace {

TEST_F(KvtoolLoad, HelpDescribesLoadAndExport) {
  const auto r = kvtool("--help");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "kvtool load FORMFILE N FILE.csv [--dry-run]")) << r.out;
  EXPECT_TRUE(contains(r.out, "kvtool export --sqlite OUT.db FORMFILE [N] [--force]")) << r.out;
  EXPECT_TRUE(contains(r.out, "kvtool export --sqlite shop.db SHOP.FRM")) << r.out;
}

}  // namespace

namespace {

// Rows of random bytes, commas, quotes and line ends: each is loaded or
// refused, never a crash, and the files stay sound.
TEST_F(KvtoolLoad, RandomRowsNeverBreakTheFiles) {
  const std::string dir = sample("shop", false);
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  const std::string alphabet = "\" 0123456789/.-,:'abcXYZ";
  std::string csv;
  for (int row = 0; row < 400; ++row) {
    // Mostly rows of the right width, cells of random bytes of random length.
    const unsigned columns = next() % 8 == 0 ? next() % 10 : 7;
    for (unsigned c = 0; c < columns; ++c) {
      std::string cell;
      for (unsigned n = next() % 2 ? next() % 9 : 0; n > 0; --n)
        cell += next() % 30 == 0 ? static_cast<char>(next() & 0xFF) : alphabet[next() % alphabet.size()];
      // Now and then a fresh key and a plain name, so that rows go in too.
      if (c == 0 && next() % 2) cell = std::to_string(10000 + row);
      if (c == 1 && next() % 2) cell = "Name " + std::string(1, static_cast<char>('a' + row % 26));
      std::string quoted = "\"";
      for (char ch : cell) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      csv += (c ? "," : "") + (next() % 3 ? quoted + "\"" : cell);
    }
    csv += next() % 5 ? "\r\n" : "\n";
  }
  write_file(dir + "/random.csv", csv);
  const auto r = kvtool_in(dir, "load SHOP.FRM 1 random.csv");
  EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.out;
  EXPECT_TRUE(contains(r.out, "form 1: ")) << r.out;
  EXPECT_FALSE(contains(r.out, "form 1: 0 rows loaded")) << r.out;
  const auto check = kvtool_in(dir, "check SHOP.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace

namespace {

// Customer n as a CSV row: a name of letters only, distinct for each number.
std::string customer_row(int n) {
  std::string name = "Row ";
  for (char c : std::to_string(n)) name += static_cast<char>('A' + (c - '0'));
  return std::to_string(n) + "," + name + ",,Leeds,,,\r\n";
}

// Rows refused inside a batch cost no other row: do_Add's refusal (a
// duplicate) puts the batch back and its rows go in again one by one, so
// the rows before and after it go in and every message comes in line order,
// exactly as a load without batches gives them.
TEST_F(KvtoolLoad, RowsRefusedInsideABatchCostNoOtherRow) {
  std::string csv;
  for (int line = 1; line <= 500; ++line) {
    if (line == 150) csv += customer_row(5120);                  // a duplicate of line 120, late in its batch
    else if (line == 160) csv += "7160,B4d Name,,Leeds,,,\r\n";  // after it in the same batch
    else if (line == 230) csv += ",No Number,,Leeds,,,\r\n";
    else if (line == 480) csv += customer_row(5479);  // a duplicate of the row before it
    else csv += customer_row(5000 + line);
  }
  std::map<std::string, kvtest::ToolResult> loads, dumps;
  for (const char *rows : {"1", "100"}) {
    const std::string dir = sample(std::string("batch") + rows, true);
    write_file(dir + "/rows.csv", csv);
    loads[rows] =
        shell_in(dir, std::string("KVTOOL_BATCH_ROWS=") + rows + " KORVANE_DRIVE_C=" + kvtest::shell_quote(dir) +
                          " '" KV_TEST_BIN_DIR "/kvtool' load SHOP.FRM 1 rows.csv");
    dumps[rows] = kvtool_in(dir, "dump SHOP.FRM 1 --csv --all");
    const auto check = kvtool_in(dir, "check SHOP.FRM 1");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_TRUE(contains(check.out, "CUSTNAME.IDX: sound: 496 entries")) << check.out;
  }
  EXPECT_EQ(loads["100"].status, 1);
  EXPECT_EQ(loads["100"].out,
            "rows.csv:150: column \"Customer no\": Duplicate key values are not allowed. (key \"5120  \")\n"
            "rows.csv:160: column \"Name\": Entry must be alphabetic types. (character 2, \"4\", is refused: AlpKy "
            "(L) takes the letters A to Z and a to z and blanks)\n"
            "rows.csv:230: column \"Customer no\": Please enter your key.\n"
            "rows.csv:480: column \"Customer no\": Duplicate key values are not allowed. (key \"5479  \")\n"
            "form 1: 496 rows loaded, 4 refused\n");
  EXPECT_EQ(loads["100"].out, loads["1"].out);
  EXPECT_EQ(dumps["100"].out, dumps["1"].out);
}

// kvtool rebuild puts the keys into the new indexes in batches: more
// records than one batch holds give the same indexes back.
TEST_F(KvtoolLoad, RebuildAcrossManyBatchesGivesTheIndexesBack) {
  const std::string dir = sample("rebuilt", true);
  std::string csv;
  for (int n = 0; n < 9000; ++n) csv += customer_row(20000 + (n * 7919) % 9000);
  write_file(dir + "/rows.csv", csv);
  ASSERT_EQ(kvtool_in(dir, "load SHOP.FRM 1 rows.csv").status, 0);
  const auto before = kvtool_in(dir, "dump SHOP.FRM 1 --csv --all");
  const auto r = kvtool_in(dir, "rebuild SHOP.FRM 1");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "CUSTNO.IDX: 9000 entries from 9000 records")) << r.out;
  EXPECT_EQ(kvtool_in(dir, "dump SHOP.FRM 1 --csv --all").out, before.out);
  const auto check = kvtool_in(dir, "check SHOP.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_TRUE(contains(check.out, "CUSTNAME.IDX: sound: 9000 entries")) << check.out;
}

}  // namespace
