// The cell bytes and colours as the terminal is given them.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "../../platform/display/terminal/cp437.h"
#include "../../platform/display/terminal/palette.h"

namespace kv::display::terminal {
namespace {

// The C library's own code page 437 converter, as an independent reference
// for the upper half of the table.
std::string iconv_cp437(std::uint8_t byte) {
  // iconv_open takes the target encoding first, then the source. A failed open and a failed
  // conversion both come back as an empty string, which no successful conversion of a byte gives.
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char *inp = in;
  char *outp = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  // iconv moves outp past the bytes it writes, so outp - out is the length of the glyph's UTF-8
  // form, 3 for a box corner.
  const std::size_t done = iconv(cd, &inp, &in_left, &outp, &out_left);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return {};
  return std::string(out, static_cast<std::size_t>(outp - out));
}

// 0xFF stays out of the loop because the two sides differ there: the converter gives a no-break
// space, the table a plain one.
TEST(Cp437, UpperHalfMatchesTheLibraryConverter) {
  // One probe is enough to tell a missing converter, which skips the test, from a table that
  // disagrees with it.
  if (iconv_cp437(0x80).empty()) GTEST_SKIP() << "no CP437 converter in this C library";
  for (int byte = 0x80; byte < 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(cp437_to_utf8(static_cast<std::uint8_t>(byte)), iconv_cp437(static_cast<std::uint8_t>(byte)));
  }
}

TEST(Cp437, ControlPicturesAsciiAndBlanks) {
  EXPECT_EQ(cp437_to_utf8(0x00), " ");
  EXPECT_EQ(cp437_to_utf8(0x01), "\u263A");
  EXPECT_EQ(cp437_to_utf8(0x1F), "\u25BC");
  EXPECT_EQ(cp437_to_utf8('A'), "A");
  EXPECT_EQ(cp437_to_utf8('~'), "~");
  EXPECT_EQ(cp437_to_utf8(0x7F), "\u2302");
  EXPECT_EQ(cp437_to_utf8(0xC9), "\u2554");  // box corner
  EXPECT_EQ(cp437_to_utf8(0xDB), "\u2588");  // full block
  EXPECT_EQ(cp437_to_utf8(0xFE), "\u25A0");
  EXPECT_EQ(cp437_to_utf8(0xFF), " ");
}

// The way back is not a full mirror of the table: U+00A0 gives 0xFF, but 0xFF is shown as a plain
// space, so the round trip below ends at 0xFE.
TEST(Cp437, TypedCharactersBackToCellBytes) {
  EXPECT_EQ(unicode_to_cp437(U'a'), 'a');
  EXPECT_EQ(unicode_to_cp437(U'\u00FC'), 0x81);
  EXPECT_EQ(unicode_to_cp437(U'\u00A0'), 0xFF);
  EXPECT_EQ(unicode_to_cp437(U'\u2554'), 0xC9);
  EXPECT_FALSE(unicode_to_cp437(U'\u20AC').has_value());
  EXPECT_FALSE(unicode_to_cp437(0x07).has_value());  // a control code is no character
  for (int byte = 0x80; byte < 0xFF; ++byte) {
    std::string utf8(cp437_to_utf8(static_cast<std::uint8_t>(byte)));
    // Round trip through the table: every upper-half glyph is unique.
    const auto decoded = [&] {
      char32_t cp = 0;
      const auto lead = static_cast<unsigned char>(utf8[0]);
      // Glyphs of the upper half lie between U+0080 and U+FFFF, so two or three bytes are the only
      // lengths. For 0xC9 the bytes are E2 95 94: the lead leaves 0x2, then 0x95, then 0x2554.
      const int n = lead < 0xE0 ? 2 : 3;
      cp = lead & (n == 2 ? 0x1F : 0x0F);
      for (int i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
      return cp;
    }();
    EXPECT_EQ(unicode_to_cp437(decoded), byte);
  }
}

// The last three rows are no palette entries and must go to the nearest one: blue 0xC0 is 63 away
// from 0xFF but 64 from 0x80, hence 12 and not 4.
TEST(Palette, DesktopColoursMapToTheirStandardIndex) {
  struct {
    std::uint32_t rgb;
    int index;
  } const cases[] = {
      {0x000000, 0},  {0x800000, 1},  {0x008000, 2}, {0x808000, 3},  {0x000080, 4},  {0x800080, 5},  {0x008080, 6},
      {0xCCCCCC, 7},  {0x808080, 8},  {0xFF0000, 9}, {0x00FF00, 10}, {0xFFFF00, 11}, {0x0000FF, 12}, {0xFF00FF, 13},
      {0x00FFFF, 14}, {0xFFFFFF, 15}, {0x102030, 0}, {0xF0F0E0, 15}, {0x0000C0, 12},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rgb);
    EXPECT_EQ(nearest_indexed_colour(c.rgb), c.index);
  }
}

}  // namespace
}  // namespace kv::display::terminal
