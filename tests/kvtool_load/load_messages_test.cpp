// What load says about a value it refuses: the limit the value goes beyond,
// and which character the entry checks refuse and why; the bytes of the
// files read and written as code page 437.
#include <gtest/gtest.h>

#include <string>

#include "load_fixture.h"

namespace {

using kvtest::contains;
using kvtest::KvtoolLoad;
using kvtest::read_file;
using kvtest::write_file;

// One row per case into the sample's customer form: the column it names,
// and the whole message after the line number.
TEST_F(KvtoolLoad, MessagesNameTheLimitAndTheCharacter) {
  const std::string dir = sample("shop", true);
  struct Case {
    const char *row;
    const char *message;
  } const cases[] = {
      {"7001,Shop,,Leeds,,,1234567",
       "column \"Credit limit\": \"1234567\" has 7 digits before the point; the field holds 5 digits before the "
       "point (a sign takes one of them) and 2 digits after it"},
      {"7002,Shop,,Leeds,,,12.345",
       "column \"Credit limit\": \"12.345\" has 3 digits after the point; the field holds 5 digits before the point "
       "(a sign takes one of them) and 2 digits after it"},
      {"7003,Shop,,Leeds,,,-12345",
       "column \"Credit limit\": \"-12345\" has 6 characters before the point; the field holds 5 digits before the "
       "point (a sign takes one of them) and 2 digits after it"},
      {"7004,Shop,,Z\xC3\xBCrich,,,",
       "column \"City\": Entry must be alphabetic types. (character 2, \"\xC3\xBC\", is refused: Alpha (L) takes the "
       "letters A to Z and a to z and blanks)"},
      {"7005,Caf\xC3\xA9,,Leeds,,,",
       "column \"Name\": Entry must be alphabetic types. (character 4, \"\xC3\xA9\", is refused: AlpKy (L) takes the "
       "letters A to Z and a to z and blanks)"},
      {"7006,Shop,,Leeds,555 1\xC3\xBC,,",
       "column \"Phone\": Entry must be alphanumeric,'-', '.', ',', '#', or '/'. (character 6, \"\xC3\xBC\", is "
       "refused: AlpNum takes the letters A to Z and a to z, digits, blanks and - . # / ,)"},
      {"7007,Shop,\"O'Neil; Jo\",Leeds,,,",
       "column \"Contact\": Entry must be alphabetic types. (character 7, \";\", is refused: AlpName takes the "
       "letters A to Z and a to z, blanks and ' , - . :)"},
      {"7008,Shop,,Leeds,,,1-2",
       "column \"Credit limit\": Entry must be numeric type. (character 2, \"-\", is refused: Dollar takes digits, "
       "blanks and a + or - sign right before the first digit)"},
      {"7009,Euro\xE2\x82\xAC,,Leeds,,,",
       "column \"Name\": character 5, \"\xE2\x82\xAC\", is not in code page 437, the character set of the form's "
       "files"},
      {"7010,Shop,\"Abbottabbottabbott, Lena\",Leeds,,,",
       "column \"Contact\": part 1 of \"Abbottabbottabbott, Lena\" (\"Abbottabbottabbott\") has 18 characters; the "
       "field holds 12 there"},
      {"7011,Shop,,Leeds,,123/1/96,",
       "column \"Customer since\": \"123/1/96\" is not a date MM/DD/YY: its month has more than 2 digits"},
  };
  std::string csv;
  for (const Case &c : cases) csv += std::string(c.row) + "\r\n";
  write_file(dir + "/bad.csv", csv);
  const auto r = kvtool_in(dir, "load SHOP.FRM 1 bad.csv");
  EXPECT_EQ(r.status, 1) << r.out;
  int line = 1;
  for (const Case &c : cases) {
    const std::string expected = "bad.csv:" + std::to_string(line++) + ": " + c.message + "\n";
    EXPECT_TRUE(contains(r.out, expected)) << expected << r.out;
  }
  EXPECT_TRUE(contains(r.out, "form 1: 0 rows loaded, 11 refused")) << r.out;
}

// An ASCII field takes space to '~' only; "Zürich" is refused at its "ü".
TEST_F(KvtoolLoad, AnAsciiFieldNamesTheCharacterItRefuses) {
  kvtest::FormCells form;
  make_all_types(form, 1);
  do_Close();
  const std::string row = "1,Ann,Bob,\"Kim,Jo\",2,A1,t,ab,cd,\"Lee,Al\",3,4,R1,Z\xC3\xBCrich,,\r\n";
  write_file(host("a.csv").string(), row);
  const auto r = kvtool("load C:\\TEST.FRM 1 '" + host("a.csv").string() + "'");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(contains(r.out,
                       ":1: column \"Text\": Entry must be ASCII from space to '~' (character 2, \"\xC3\xBC\", is "
                       "refused: ASCII takes the characters from space to ~)"))
      << r.out;
}

// Bytes beyond ASCII in a data file (as another program may write them)
// are code page 437 for dump, its CSV and export alike.
TEST_F(KvtoolLoad, FileBytesAreCodePage437InEveryCommand) {
  const std::string dir = sample("shop", false);
  std::string dbf = read_file(dir + "/CUSTOMER.DBF");
  const auto at = dbf.find("Springfield");
  ASSERT_NE(at, std::string::npos);
  dbf[at + 2] = '\x81';  // ü
  dbf[at + 3] = '\xE1';  // ß
  write_file(dir + "/CUSTOMER.DBF", dbf);
  const std::string shown = "Sp\xC3\xBC\xC3\x9Fngfield";
  EXPECT_TRUE(contains(kvtool_in(dir, "dump SHOP.FRM 1").out, "  " + shown + "  "));
  EXPECT_TRUE(contains(kvtool_in(dir, "dump SHOP.FRM 1 --csv").out, ",\"Abbott      ,Lena\"," + shown + ","));
  ASSERT_EQ(kvtool_in(dir, "export --sqlite shop.db SHOP.FRM 1").status, 0);
  EXPECT_EQ(shell_in(dir, "sqlite3 shop.db \"SELECT City FROM CUSTOMER WHERE Customer_no = 1001\"").out, shown + "\n");
  // load turns the same text into the same bytes, which the entry check of
  // an Alpha field refuses as korvane's F4 does.
  write_file(dir + "/c.csv", "7100,Shop,," + shown + ",,,\r\n");
  const auto r = kvtool_in(dir, "load SHOP.FRM 1 c.csv");
  EXPECT_TRUE(contains(r.out, "(character 3, \"\xC3\xBC\", is refused: Alpha (L)")) << r.out;
}

}  // namespace
