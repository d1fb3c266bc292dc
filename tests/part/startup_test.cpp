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
}  // namespace
