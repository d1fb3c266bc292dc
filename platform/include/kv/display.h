// The boundary between the window system and whatever shows it to a person
// or a test. The window system composes everything into one desktop of
// character cells; a display only turns that matrix into output and feeds
// input events back. Terminal and headless displays differ only below here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kv::display {

// The desktop: 80 columns by 29 rows of cells, each 8 by 16 pixels of the
// monospaced font.
inline constexpr int kColumns = 80;
inline constexpr int kRows = 29;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// One character cell. The character is a byte of code page 437; colours
// are 0xRRGGBB.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint32_t fg = 0x000000;
  std::uint32_t bg = 0xFFFFFF;
  bool operator==(const Cell &) const = default;
};

using Screen = std::array<Cell, kColumns * kRows>;

struct Cursor {
  bool visible = false;
  int row = 0;
  int col = 0;
};

// Keys that are not plain characters.
enum class Key : std::uint8_t {
  None,  // a plain character, see InputEvent::ch
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Left,
  Right,
  PageUp,
  PageDown,
  Home,
  End,
  Insert,
  Delete,
  Tab,
  BackTab,
  Enter,
  Esc,
  Backspace,
  Space,
  PrintScreen,
  Pause,
  ScrollLock,
  NumLock,
  Break,
  SysRq,
  Shift,
  Ctrl,
  Alt,  // a modifier pressed on its own
};

enum Modifier : unsigned { kShift = 1, kCtrl = 2, kAlt = 4 };

struct InputEvent {
  enum class Kind : std::uint8_t { Key, Mouse, Resize, Quit };
  Kind kind = Kind::Key;
  Key key = Key::None;
  std::uint8_t ch = 0;   // the character for Key::None
  unsigned mods = 0;     // Modifier bits
  int button = 0;        // 1, 2 or 3 for Kind::Mouse
  int row = 0, col = 0;  // desktop cell of a mouse click
};

class Display {
 public:
  virtual ~Display() = default;
  // Shows the desktop; called after the window system changed it.
  virtual void present(const Screen &screen, const Cursor &cursor) = 0;
  // Waits up to timeout_ms (negative: forever) for the next input event.
  virtual bool next_event(InputEvent &event, int timeout_ms) = 0;
  virtual void bell() = 0;
  // A display that can hand a print job's text to its user (the web display
  // offers it to the browser as a download) says so, and is given each job
  // once it is complete, besides the printer getting it.
  virtual bool takes_print_jobs() const { return false; }
  virtual void print_job(std::string_view /*text*/) {}
};

// Installs the display that WinInitialize will use. Without one, the window
// system opens the terminal display when standard output is a terminal and
// the headless display otherwise.
void install(std::unique_ptr<Display> display);
Display *current();

// Whether the installed display wants print jobs, and hands one to it; both
// do nothing before a display is installed.
bool print_jobs_wanted();
void offer_print_job(std::string_view text);

// The terminal display (libtickit). Fails with a clear message on standard
// error and returns null when the terminal is smaller than the desktop.
std::unique_ptr<Display> make_terminal_display();

}  // namespace kv::display
