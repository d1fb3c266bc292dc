// Whether the form in the buffers is a relational one: its own number (cells
// 0 and 1, written "1 " by the form file for forms 1 to 9) against its
// referential form number (cells 1894 and 1895, written "01" by the layout
// check). The two spellings of one number must not make a form relational.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "korvane/screen.h"

namespace korvane {
bool is_relational_form();  // the program's own test, in its data-entry code
}

namespace {

struct Case {
  const char *own;
  const char *ref;
  bool relational;
};

TEST(RelationalForm, ComparesTheNumbersNotTheirSpelling) {
  const Case cases[] = {
      {"1 ", "01", false}, {"01", "01", false}, {"12", "12", false},
      {"2 ", "01", true},  {"12", "03", true},  {"1 ", "  ", false},
  };
  std::array<char, KV_CELLS> cells{};
  wbuf = cells.data();
  for (const Case &c : cases) {
    cells.fill(' ');
    std::memcpy(wbuf, c.own, 2);
    std::memcpy(wbuf + 23 * max_col + 77, c.ref, 2);
    EXPECT_EQ(korvane::is_relational_form(), c.relational) << "own '" << c.own << "' ref '" << c.ref << "'";
  }
  wbuf = nullptr;
}

}  // namespace
