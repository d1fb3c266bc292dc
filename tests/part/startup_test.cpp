// part starts like korvane: the splash at the shell's default size, the
// grid once maximised, its menus and accelerators.
#include "part_session.h"

namespace {

using namespace part_test;

using Startup = PartTest;

TEST_F(Startup, SplashThenGridWhenMaximised) {
  start();
  bool found = false;
  for (int r = 0; r < kv::display::kRows; ++r)
    if (s().row_text(r).find("Project for KORVANE") != std::string::npos) found = true;
  EXPECT_TRUE(found);
  EXPECT_EQ(blink, -1);
  s().key(Key::F10, kAlt);
  EXPECT_EQ(blink, 0);
  EXPECT_EQ(xMax, 80);
  EXPECT_EQ(yMax, 25);
}

// In the grid a typed character is stored in the type buffer and drawn
// where the form cursor stands; the arrows move the cursor.
TEST_F(Startup, TheGridTakesCharactersAndArrows) {
  start_maximised();
  s().key(Key::Down);
  s().key(Key::Right);
  const int row = cur_row, col = cur_col;
  s().chr('A');
  EXPECT_EQ(buf(row, col), 'A');
  EXPECT_EQ(text(row, col, 1), "A");
  EXPECT_NE(cur_row * 79 + cur_col, row * 79 + col);  // moved on
}
}  // namespace

namespace {

using namespace part_test;

using Menus = PartTest;

// Alt+T opens the Headers dialog, which wants its files first; Alt+E (in
// either case) ends the program.
TEST_F(Menus, HeadersBeforeAnyFileAndExit) {
  start_maximised();
  s().chr('T', kAlt);
  ASSERT_TRUE(headers_open());
  continue_run();
  answer_box("Open and alloc .TBL file first.", "Point-and-click File-Open.", MBID_ENTER);
  s().key(Key::Esc);
  answer_box("before ending this task ?", "Do you like to declare any data type", MBID_NO);
  EXPECT_FALSE(s().dialog());
  EXPECT_FALSE(s().ended());
  s().chr('s', kv::display::kCtrl);  // Save as: nothing
  EXPECT_FALSE(s().dialog());
  s().chr('e', kAlt);
  EXPECT_TRUE(s().ended());
}

// A form with more fields than the member store holds is refused with a
// message instead of being listed past the store.
TEST_F(Menus, AFormWithTooManyFieldsIsRefused) {
  FormFileImage f;
  f.form(1, "C:\\BIG.SET");
  for (int row = 1; row <= 5; ++row)
    for (int col = 0; col < 78; col += 3) f.field(row, col + 1, 0x0d, 1);  // 26 a row, 130 in all
  f.save(host("BIG.FRM"));
  start_maximised();
  create_table();
  path_file("BIG.FRM");
  answer_box("Form # 01 has more fields than the member table holds (110).", "Too many fields:", MBID_OK);
  EXPECT_FALSE(headers_open());
  EXPECT_FALSE(s().ended());
}

}  // namespace
