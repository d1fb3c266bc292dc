// The binary COPY rows of the PostgreSQL export: the bytes of the header, a
// row and the trailer, dates as days since 2000-01-01, and which text a text
// column takes as it is.
#include "pg_copy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
using kvtool::pg::CopyRows;

// A field is a four-byte big-endian length and then its value; NULL is the length -1 with nothing
// after it. The s suffix keeps the NUL bytes, where a plain literal would end at the first one.
TEST(PgCopy, RowsAreLengthPrefixedBigEndianFields) {
  CopyRows rows;
  rows.header();
  // The row opens with its field count in two bytes, so exactly five field calls must follow, the
  // NULL counted among them.
  rows.row(5);
  rows.int8(-2);
  rows.null();
  rows.float8(1.5);
  rows.date(-1);
  rows.text("a'b\"\\\n");
  rows.trailer();
  EXPECT_EQ(rows.bytes(),
            "PGCOPY\n\377\r\n\0"s
            "\0\0\0\0\0\0\0\0"s
            "\0\5"s
            "\0\0\0\10\377\377\377\377\377\377\377\376"s
            "\377\377\377\377"s
            "\0\0\0\10\77\370\0\0\0\0\0\0"s
            "\0\0\0\4\377\377\377\377"s
            "\0\0\0\6a'b\"\\\n"s
            "\377\377"s);
}

// Counting back from 2000-01-01, 1980 lies 20 * 365 days plus 5 leap days away, hence -7305. 1900
// has no 29 February, as a century year not divisible by 400.
TEST(PgCopy, DatesCountFromTheYear2000AndOnlyRealDaysCount) {
  struct Case {
    int year, month, day;
    std::optional<std::int32_t> days;
  };
  for (const Case &c :
       {Case{2000, 1, 1, 0}, Case{1999, 12, 31, -1}, Case{1980, 1, 1, -7305}, Case{1996, 2, 29, -1402},
        Case{1999, 3, 1, -306}, Case{1900, 2, 29, std::nullopt}, Case{1985, 2, 30, std::nullopt},
        Case{1985, 13, 1, std::nullopt}, Case{1985, 4, 31, std::nullopt}, Case{1985, 0, 10, std::nullopt}})
    EXPECT_EQ(kvtool::pg::days_since_2000(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
}

TEST(PgCopy, TextMustBeUtf8WithoutNul) {
  for (const std::string &good : {""s, "Abbott Hardware"s, "Caf\xC3\xA9"s, "\xE2\x82\xAC 5"s, "\xF0\x9F\x98\x80"s})
    EXPECT_TRUE(kvtool::pg::valid_text(good)) << good;
  // In turn: an embedded NUL, a lone Latin-1 byte, a cut sequence, an overlong form, a surrogate,
  // a code point above U+10FFFF and another cut sequence.
  for (const std::string &bad :
       {"a\0b"s, "Caf\xE9"s, "\xC3"s, "\xC0\xAF"s, "\xED\xA0\x80"s, "\xF4\x90\x80\x80"s, "\xE2\x82"s})
    EXPECT_FALSE(kvtool::pg::valid_text(bad)) << bad;
  // The NUL becomes U+FFFD, since valid_text would refuse it.
  EXPECT_EQ(kvtool::pg::latin1_to_utf8("Caf\xE9\0"s), "Caf\xC3\xA9\xEF\xBF\xBD");
}

}  // namespace
