// What the terminal reports for keys and mouse buttons, turned into the
// desktop's input events.
#include <gtest/gtest.h>

#include <string>

#include "../../platform/display/terminal/key_translation.h"

namespace kv::display::terminal {
namespace {

// The name carries its modifiers as a prefix as well as in mod, so a case has to give both in
// agreement, as in "C-F1" with TICKIT_MOD_CTRL.
TickitKeyEventInfo key(const char *name, int mod = 0) { return {TICKIT_KEYEV_KEY, mod, name}; }
TickitKeyEventInfo text(const char *utf8) { return {TICKIT_KEYEV_TEXT, 0, utf8}; }

// What translate_key must make of one report. A named key has ch 0; a character has Key::None and
// its code page 437 byte in ch. Space alone sets both.
struct KeyCase {
  TickitKeyEventInfo info;
  Key key;
  std::uint8_t ch;
  unsigned mods;
};

// The modifier prefix must come off without harming the key behind it: "M--" is Alt with a minus
// sign. Shift+F12 loses its Shift on becoming PrintScreen, while Shift+Tab keeps it on BackTab.
// Text goes from UTF-8 to a cell byte, so C3 A9 is U+00E9 and ends as 0x82.
TEST(KeyTranslation, KeysAndCharactersTheProgramUses) {
  const KeyCase cases[] = {
      {key("F1"), Key::F1, 0, 0},
      {key("C-F1", TICKIT_MOD_CTRL), Key::F1, 0, kCtrl},
      {key("M-F1", TICKIT_MOD_ALT), Key::F1, 0, kAlt},
      {key("S-F1", TICKIT_MOD_SHIFT), Key::F1, 0, kShift},
      {key("C-S-F5", TICKIT_MOD_CTRL | TICKIT_MOD_SHIFT), Key::F5, 0, kCtrl | kShift},
      {key("M-F10", TICKIT_MOD_ALT), Key::F10, 0, kAlt},
      {key("M-F5", TICKIT_MOD_ALT), Key::F5, 0, kAlt},
      {key("F12"), Key::F12, 0, 0},
      {key("C-F12", TICKIT_MOD_CTRL), Key::F12, 0, kCtrl},
      {key("Print"), Key::PrintScreen, 0, 0},
      {key("S-F12", TICKIT_MOD_SHIFT), Key::PrintScreen, 0, 0},  // for terminals without Print
      {key("Up"), Key::Up, 0, 0},
      {key("Down"), Key::Down, 0, 0},
      {key("Left"), Key::Left, 0, 0},
      {key("Right"), Key::Right, 0, 0},
      {key("PageUp"), Key::PageUp, 0, 0},
      {key("PageDown"), Key::PageDown, 0, 0},
      {key("Home"), Key::Home, 0, 0},
      {key("End"), Key::End, 0, 0},
      {key("Find"), Key::Home, 0, 0},
      {key("Select"), Key::End, 0, 0},
      {key("Insert"), Key::Insert, 0, 0},
      {key("Delete"), Key::Delete, 0, 0},
      {key("Tab"), Key::Tab, 0, 0},
      {key("S-Tab", TICKIT_MOD_SHIFT), Key::BackTab, 0, kShift},
      {key("Enter"), Key::Enter, 0, 0},
      {key("KPEnter"), Key::Enter, 0, 0},
      {key("Escape"), Key::Esc, 0, 0},
      {key("Backspace"), Key::Backspace, 0, 0},
      {key("C-x", TICKIT_MOD_CTRL), Key::None, 'x', kCtrl},
      {key("C-h", TICKIT_MOD_CTRL), Key::None, 'h', kCtrl},
      {key("M-a", TICKIT_MOD_ALT), Key::None, 'a', kAlt},
      {key("M-4", TICKIT_MOD_ALT), Key::None, '4', kAlt},
      {key("M--", TICKIT_MOD_ALT), Key::None, '-', kAlt},
      {key("C- ", TICKIT_MOD_CTRL), Key::Space, ' ', kCtrl},
      {text("a"), Key::None, 'a', 0},
      {text("Z"), Key::None, 'Z', 0},
      {text("+"), Key::None, '+', 0},
      {text(" "), Key::Space, ' ', 0},
      {text("\xC3\xA9"), Key::None, 0x82, 0},  // e acute
      {text("\xC2\xA3"), Key::None, 0x9C, 0},  // pound sign
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.info.str);
    const auto event = translate_key(c.info);
    // An assertion, not an expectation, because the lines below dereference the event; the first
    // case without one ends the test.
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, InputEvent::Kind::Key);
    EXPECT_EQ(event->key, c.key);
    EXPECT_EQ(event->ch, c.ch);
    EXPECT_EQ(event->mods, c.mods);
  }
}

// An empty result means the report is dropped. Besides unknown key names, that covers text which
// is not exactly one character: two letters, a lead byte without its continuation, a byte that
// UTF-8 never uses, and nothing at all.
TEST(KeyTranslation, IgnoresWhatTheDesktopCannotTake) {
  const TickitKeyEventInfo ignored[] = {
      key("Begin"),         key("F25"),   key("KP5x"),  key(""),
      text("\xE2\x82\xAC"),  // euro sign: not in code page 437
      text("ab"),           text("\xC3"), text("\xFF"), text(""),
  };
  for (const auto &info : ignored) {
    SCOPED_TRACE(info.str);
    EXPECT_FALSE(translate_key(info).has_value());
  }
  // A report without a name has to be turned down before the string is read.
  EXPECT_FALSE(translate_key(TickitKeyEventInfo{TICKIT_KEYEV_KEY, 0, nullptr}).has_value());
}

TEST(MouseTranslation, PressesOfTheThreeButtonsAtTheirCell) {
  // libtickit numbers the middle button 2 and the right one 3; the window
  // system has the right button as button 2.
  struct {
    // The numbers cross over: 3 becomes 2 and 2 becomes 3, so passing the button through unchanged
    // would swap right and middle.
    int tickit_button, button;
  } const cases[] = {{1, 1}, {3, 2}, {2, 3}};
  for (const auto &c : cases) {
    // The fields after the button are the modifiers, the row and the column, both counted from
    // zero.
    const auto event = translate_mouse({TICKIT_MOUSEEV_PRESS, c.tickit_button, 0, 7, 42});
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, InputEvent::Kind::Mouse);
    EXPECT_EQ(event->button, c.button);
    EXPECT_EQ(event->row, 7);
    EXPECT_EQ(event->col, 42);
  }
  // Row 28, column 79 is the last cell of an 80 by 29 desktop and still counts as inside. The
  // Shift held during the click must reach the event too.
  const auto corner = translate_mouse({TICKIT_MOUSEEV_PRESS, 1, TICKIT_MOD_SHIFT, 28, 79});
  ASSERT_TRUE(corner.has_value());
  EXPECT_EQ(corner->mods, kShift);
}

TEST(MouseTranslation, DropsReleasesWheelAndClicksOffTheDesktop) {
  EXPECT_FALSE(translate_mouse({TICKIT_MOUSEEV_RELEASE, 1, 0, 3, 3}));
  EXPECT_FALSE(translate_mouse({TICKIT_MOUSEEV_DRAG, 1, 0, 3, 3}));
  // For the wheel the button field holds a direction, so the event type has to be looked at before
  // the button number.
  EXPECT_FALSE(translate_mouse({TICKIT_MOUSEEV_WHEEL, TICKIT_MOUSEWHEEL_UP, 0, 3, 3}));
  EXPECT_FALSE(translate_mouse({TICKIT_MOUSEEV_PRESS, 4, 0, 3, 3}));
  // Counting from zero, kRows and kColumns are the first row and column past the desktop, which
  // makes these two the nearest misses below and to the right.
  EXPECT_FALSE(translate_mouse({TICKIT_MOUSEEV_PRESS, 1, 0, kRows, 0}));
  EXPECT_FALSE(translate_mouse({TICKIT_MOUSEEV_PRESS, 1, 0, 0, kColumns}));
  // With the desktop placed further in, cells are counted from its corner.
  const auto inside = translate_mouse({TICKIT_MOUSEEV_PRESS, 1, 0, 5, 12}, 2, 10);
  // The two extra arguments are the desktop's top row and left column: 5 - 2 gives row 3 and 12 -
  // 10 gives column 2.
  ASSERT_TRUE(inside.has_value());
  EXPECT_EQ(inside->row, 3);
  EXPECT_EQ(inside->col, 2);
  // Row 1 lies above a desktop that starts at row 2. It would come out as -1, so the lower bound
  // needs its check as much as the upper one.
  EXPECT_FALSE(translate_mouse({TICKIT_MOUSEEV_PRESS, 1, 0, 1, 12}, 2, 10));
}

}  // namespace
}  // namespace kv::display::terminal
