// The bytes of the files as UTF-8 text and back (kv/cp437.h).
#include <gtest/gtest.h>
#include <kv/cp437.h>

#include <string>

namespace {

using kv::text::file_bytes;
using kv::text::file_text;

TEST(FileText, EveryByteButNulComesBackAsItself) {
  for (int byte = 0x01; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    const std::string one(1, static_cast<char>(byte));
    const auto back = file_bytes(file_text(one));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.bytes, one);
  }
  EXPECT_EQ(file_text(std::string("Z\x81rich \x15\xFF", 9)), "Z\u00FCrich \u00A7\u00A0");
  EXPECT_EQ(file_text(std::string(1, '\0')), " ") << "a NUL shows as a blank, as on the screen";
}

TEST(FileText, ControlCodesStandForTheirOwnBytes) {
  const auto b = file_bytes("a\x15\x7F\x01");
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b.bytes, "a\x15\x7F\x01");
}

TEST(FileText, RefusalsNameTheCharacter) {
  struct Case {
    std::string text;
    std::size_t at;
    char32_t code_point;
    bool broken;
  } const cases[] = {
      {"5\u20AC", 2, U'\u20AC', false},            // no byte in code page 437
      {std::string("ab\0c", 4), 3, U'\0', false},  // NUL is no character of a field
      {"\u00FC\xC3(", 2, 0, true},                 // a sequence cut short
      {"x\xC0\x80", 2, 0, true},                   // an overlong NUL
      {"\xED\xA0\x80", 1, 0, true},                // a surrogate
      {"ok\x80", 3, 0, true},                      // a stray continuation byte
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = file_bytes(c.text);
    EXPECT_EQ(r.failed_at, c.at);
    EXPECT_EQ(r.broken_utf8, c.broken);
    if (!c.broken) {
      EXPECT_EQ(r.code_point, c.code_point);
    }
  }
  EXPECT_EQ(kv::text::utf8_length("Z\u00FCrich\u20AC"), 7u);
}

}  // namespace
