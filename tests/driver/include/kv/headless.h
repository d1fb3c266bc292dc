// The test driver: runs a program's main function on a thread of its own
// with the headless display installed, feeds it keys, characters and mouse
// clicks as a user would, and reads back what the desktop shows.
//
//   kv::headless::Session s(korvane_main);     // starts, waits until idle
//   EXPECT_EQ(s.row_text(7).substr(18, 25), "KORVANE for IBM OS/2 - PM");
//   s.key(kv::display::Key::F10, kv::display::kAlt);  // maximise
//   s.type("\x18" ...);  s.chr('x', kv::display::kCtrl);
//   auto box = s.open_message_box();            // "Really want to end program?"
//   s.answer(MBID_OK);                          // clicks the OK button
//   EXPECT_TRUE(s.ended());
//
// Every input call waits until the program is idle again (blocked for input
// with nothing queued) or has ended, so the screen read afterwards is
// settled. Destroying the session while the program still runs unwinds the
// program's thread; it never hangs.
#pragma once

#include <os2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kv/display.h"
#include "kv/window_system.h"

namespace kv::headless {

// One message box as the program showed it.
struct MessageBoxInfo {
  std::string text;
  std::string title;
  ULONG style = 0;
  ULONG result = 0;  // MBID_*; 0 while it is open
  bool open = false;
};

// The dialog that is on top now and its items, as the window system shows them.
using DialogInfo = win::ShownDialog;
using DialogItemInfo = win::ShownItem;

class Session {
 public:
  // Starts main_fn with the headless display installed and waits until the
  // program is idle.
  explicit Session(std::function<int()> main_fn);
  ~Session();
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  // Waits until the program is idle or has ended; false after the time-out
  // (the program is stuck).
  bool wait_idle();
  bool ended() const;
  int exit_code() const;

  // Input. Each waits for idle before returning.
  void key(display::Key key, unsigned mods = 0);
  void chr(char ch, unsigned mods = 0);
  void type(std::string_view text);  // one character each; '\n' is Enter
  void click(int row, int col, int button = 1);

  // The desktop as last shown.
  display::Cell cell(int row, int col) const;
  std::string row_text(int row) const;  // all 80 characters
  std::string text(int row, int col, int length) const;
  display::Screen screen() const;
  display::Cursor cursor() const;
  int bells() const;

  // Message boxes: the latest 1024 shown, in order, and the one open now.
  std::vector<MessageBoxInfo> message_boxes() const;
  std::optional<MessageBoxInfo> open_message_box() const;
  // Answers the open message box by clicking its button; false when no box
  // is open or it has no such button.
  bool answer(ULONG mbid);

  // Dialogs: the one on top now, clicking one of its items, and typing into
  // an entry field (click into it, erase what is there, type the text).
  std::optional<DialogInfo> dialog() const;
  bool click_item(ULONG id);
  bool fill_entry(ULONG id, std::string_view text);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The font inventory of the display device, for tests of font matching:
// replace it (before the program queries it) and build entries for it.
void replace_fonts(std::vector<FONTMETRICS> inventory);
FONTMETRICS bitmap_font(const char *face, int points, LONG match);

}  // namespace kv::headless
