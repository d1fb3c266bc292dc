// load --dry-run says of every row what a real load then does with it: the
// same rows refused, with the same messages, and the same count loaded.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "load_fixture.h"

namespace {

using kvtest::contains;
using kvtest::KvtoolLoad;
using kvtest::write_file;

// The lines of a load's output, its summary without the dry run's words.
std::vector<std::string> outcome(const std::string &out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const auto would = line.find(" rows would load");
    if (would != std::string::npos) line.replace(would, 16, " rows loaded");
    const auto dry = line.find(" (dry run: nothing written)");
    if (dry != std::string::npos) line.erase(dry);
    lines.push_back(line);
  }
  return lines;
}

// The End-of-data byte 0x15 in a text field ended the entry checks' scan:
// --dry-run passed the row and the real load stopped at it with "Disk I/O
// error. (do_Add() : -2)" and exit 2, the rest of the file unread.
TEST_F(KvtoolLoad, EndOfDataByteRefusesItsRowOnly) {
  const std::string dir = sample("shop", false);
  write_file(dir + "/eod.csv",
             "8001,Good One,,Leeds,,,\r\n"
             "8002,Bad\x15Name,,Leeds,,,\r\n"
             "8003,Good Two,,Le\x15\x65\x64s,,,\r\n"
             "8004,Good Three,,Leeds,555\x15,,\r\n"
             "8005,Good Four,,Leeds,,,\r\n");
  const auto dry = kvtool_in(dir, "load SHOP.FRM 1 eod.csv --dry-run");
  const auto real = kvtool_in(dir, "load SHOP.FRM 1 eod.csv");
  EXPECT_EQ(real.status, 1) << real.out;
  EXPECT_EQ(dry.status, 1) << dry.out;
  const char *expected[] = {
      "eod.csv:2: column \"Name\": Entry must be alphabetic types. (character 4, U+0015, a control code, is "
      "refused: AlpKy (L) takes the letters A to Z and a to z and blanks)",
      "eod.csv:3: column \"City\": Entry must be alphabetic types. (character 3, U+0015, a control code, is "
      "refused: Alpha (L) takes the letters A to Z and a to z and blanks)",
      "eod.csv:4: column \"Phone\": Entry must be alphanumeric,'-', '.', ',', '#', or '/'. (character 4, U+0015, a "
      "control code, is refused: AlpNum takes the letters A to Z and a to z, digits, blanks and - . # / ,)",
      "form 1: 2 rows loaded, 3 refused",
  };
  for (const char *line : expected) EXPECT_TRUE(contains(real.out, line)) << line << "\n" << real.out;
  EXPECT_EQ(outcome(dry.out), outcome(real.out));
  const auto check = kvtool_in(dir, "check SHOP.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_TRUE(contains(check.out, "CUSTNO.IDX: sound: 34 entries")) << check.out;
}

// Small random files, each checked with --dry-run and then loaded into the
// same files: the two say the same of every row. The keys come from a small
// set, so that duplicates of earlier files and rows come up; the cells mix
// the characters each field type takes with control codes, bytes beyond
// ASCII, UTF-8 beyond code page 437, CSV quoting and wrong widths.
TEST_F(KvtoolLoad, DryRunAndLoadAgreeOnRandomFiles) {
  const std::string dir = sample("shop", false);
  std::mt19937 random(20270104);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::vector<std::string> pieces = {"a",
                                           "Z",
                                           "q",
                                           " ",
                                           "0",
                                           "7",
                                           "9",
                                           "-",
                                           "+",
                                           ".",
                                           ",",
                                           "/",
                                           "#",
                                           "'",
                                           ":",
                                           "~",
                                           "\"",
                                           "\x15",
                                           "\x01",
                                           "\t",
                                           "\x7F",
                                           "\xC3\xBC",
                                           "\xC2\xA7",
                                           "\xE2\x82\xAC",
                                           "\xE2\x98\xBA",
                                           "\xFF",
                                           "12",
                                           "1/2/96",
                                           "1996-02-29",
                                           "02/30/96",
                                           "12.5",
                                           "-7",
                                           "Abbott, Lena",
                                           "x,y,z"};
  const std::vector<std::string> keys = {"", "1001", "1005", "9001", "9002", "9003", "9004", "9005", "90x6", " 9007"};
  const char *const kFine[] = {"", "Shop", "Smith, Jo", "Leeds", "555-1", "1/2/96", "12.5"};
  constexpr int kFiles = 300;
  int loaded_somewhere = 0, refused_somewhere = 0;
  for (int file = 0; file < kFiles; ++file) {
    std::string csv;
    const std::size_t rows = 1 + pick(4);
    for (std::size_t row = 0; row < rows; ++row) {
      const std::size_t columns = pick(10) == 0 ? 5 + pick(4) : 7;
      for (std::size_t c = 0; c < columns; ++c) {
        std::string cell;
        if (c == 0) cell = pick(3) == 0 ? keys[pick(keys.size())] : std::to_string(9000 + pick(400));
        else if (pick(3) != 0)
          for (std::size_t n = pick(6); n > 0; --n) cell += pieces[pick(pieces.size())];
        // Mostly values each field takes, so that rows go in too.
        if (c > 0 && c < std::size(kFine) && pick(6) != 0) cell = kFine[c];
        if (c == 1 && pick(2) == 0) cell = "Shop " + std::string(1, static_cast<char>('a' + pick(26)));
        std::string quoted = "\"";
        for (char ch : cell) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        const bool must_quote = cell.find_first_of(",\"\r\n") != std::string::npos;
        csv += (c ? "," : "") + (must_quote || pick(4) == 0 ? quoted + "\"" : cell);
      }
      csv += "\r\n";
    }
    SCOPED_TRACE("file " + std::to_string(file) + ":\n" + csv);
    write_file(dir + "/r.csv", csv);
    const auto dry = kvtool_in(dir, "load SHOP.FRM 1 r.csv --dry-run");
    const auto real = kvtool_in(dir, "load SHOP.FRM 1 r.csv");
    ASSERT_NE(real.status, 2) << real.out;
    ASSERT_EQ(dry.status, real.status) << dry.out << "\n" << real.out;
    ASSERT_EQ(outcome(dry.out), outcome(real.out));
    loaded_somewhere += contains(real.out, " 0 rows loaded") ? 0 : 1;
    refused_somewhere += contains(real.out, " 0 refused") ? 0 : 1;
  }
  // The files tried both ways of every row.
  EXPECT_GT(loaded_somewhere, kFiles / 10);
  EXPECT_GT(refused_somewhere, kFiles / 2);
  const auto check = kvtool_in(dir, "check SHOP.FRM 1");
  EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace
