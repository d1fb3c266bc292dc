// Random keys, characters and clicks over the frame, its menus, a dialog
// and message boxes: nothing may crash, hang or leave the desktop in a
// state where the program no longer answers.
#include <gtest/gtest.h>

#include <random>

#include "test_program.h"

using kv::display::Key;
using kv::headless::Session;
using namespace wintest;

TEST(RandomInput, NeverCrashesOrHangs) {
  set_interactive(true);
  const Key keys[] = {Key::F10,    Key::Enter, Key::Esc,   Key::Tab,  Key::BackTab, Key::Up,  Key::Down,
                      Key::Left,   Key::Right, Key::Space, Key::Home, Key::End,     Key::Alt, Key::Backspace,
                      Key::Delete, Key::F5,    Key::F9,    Key::F4,   Key::Insert};
  const char chars[] = "abcfopPhnyr4 ~";
  for (unsigned seed = 1; seed <= 6; ++seed) {
    Session s(test_main);
    clear_events();
    std::mt19937 rng(seed);
    for (int i = 0; i < 400 && !s.ended(); ++i) {
      switch (rng() % 10) {
        case 0:
        case 1:
        case 2:
        case 3: {
          Key k = keys[rng() % std::size(keys)];
          unsigned mods = (k == Key::F4) ? 0 : (rng() % 5 == 0 ? unsigned(kv::display::kAlt) : 0u);
          s.key(k, mods);
          break;
        }
        case 4:
        case 5:
        case 6: s.chr(chars[rng() % (sizeof chars - 1)], rng() % 4 == 0 ? unsigned(kv::display::kCtrl) : 0u); break;
        default:  // mostly where windows are
          s.click(static_cast<int>(rng() % 24), static_cast<int>(rng() % 68), 1 + static_cast<int>(rng() % 3));
          break;
      }
      ASSERT_TRUE(s.wait_idle()) << "seed " << seed << " step " << i;
    }
    // The system menu's Close may have ended it; otherwise it still answers.
    if (!s.ended()) {
      s.key(Key::F4, kv::display::kAlt);
      for (int k = 0; k < 8 && !s.ended(); ++k) s.key(Key::Esc);
      s.key(Key::F4, kv::display::kAlt);
      EXPECT_TRUE(s.ended()) << "seed " << seed;
    }
  }
  set_interactive(false);
}
