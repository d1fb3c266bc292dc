// The terminal display over a pseudo-terminal: what it writes for a
// desktop, and the events it makes of the bytes a terminal sends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>

#include "../../platform/display/terminal/terminal_display.h"

namespace kv::display {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal of a given size; everything the display writes is
// collected by a reader thread, as a terminal emulator would take it.
class PseudoTerminal {
 public:
  // A test that forks a child which runs on in this process's code (rather
  // than exec) starts reading once the child is made: a child forked beside
  // the reader thread could inherit a lock that thread held (the
  // allocator's), and hang in its next malloc or its exit.
  enum class Reading { now, later };

  PseudoTerminal(int columns, int rows, Reading reading = Reading::now) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    if (reading == Reading::now) start_reading();
  }
  ~PseudoTerminal() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  void start_reading() {
    if (master_ < 0 || reader_.joinable()) return;
    reader_ = std::thread([this] {
      char buffer[4096];
      for (;;) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, 20) < 0) break;
        if (stop_) break;
        if (!(fd.revents & POLLIN)) continue;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(n));
      }
    });
  }

  bool ok() const { return slave_ >= 0; }
  int slave() const { return slave_; }

  // Bytes as a terminal sends them for keys and mouse buttons.
  void type(std::string_view bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  void resize(int columns, int rows) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
    // The pseudo-terminal is not this process's controlling terminal, so
    // the signal a terminal emulator causes is sent by hand.
    raise(SIGWINCH);
  }

  // Waits until the output since the last take() holds text, then returns it all.
  std::string take_until(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (output_.find(text) != std::string::npos || std::chrono::steady_clock::now() > deadline) {
          std::string out;
          out.swap(output_);
          return out;
        }
      }
      std::this_thread::sleep_for(5ms);
    }
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
  std::thread reader_;
};

class TerminalDisplay : public ::testing::Test {
 protected:
  void open(const char *term, int columns = kColumns, int rows = kRows) {
    setenv("TERM", term, 1);
    unsetenv("COLORTERM");
    pty_ = std::make_unique<PseudoTerminal>(columns, rows);
    ASSERT_TRUE(pty_->ok());
    display_ = terminal::open_terminal_display(pty_->slave(), pty_->slave());
  }

  std::optional<InputEvent> next(int timeout_ms = 2000) {
    InputEvent event;
    if (!display_->next_event(event, timeout_ms)) return std::nullopt;
    return event;
  }

  static Screen desktop() {
    Screen screen;
    for (auto &cell : screen) cell = Cell{' ', 0x000000, 0x008080};
    return screen;
  }

  std::unique_ptr<PseudoTerminal> pty_;
  std::unique_ptr<Display> display_;
};

TEST_F(TerminalDisplay, RefusesATerminalSmallerThanTheDesktop) {
  for (auto [columns, rows] : {std::pair{79, 29}, std::pair{80, 28}}) {
    open("xterm-256color", columns, rows);
    EXPECT_EQ(display_, nullptr) << columns << "x" << rows;
  }
  open("xterm-256color", 80, 29);
  EXPECT_NE(display_, nullptr);
}

TEST_F(TerminalDisplay, RefusesATerminalThatCannotMoveTheCursor) {
  open("dumb");
  EXPECT_EQ(display_, nullptr);
}

TEST_F(TerminalDisplay, ShowsCellsInUtf8WithStandardColoursAndTheCursor) {
  open("xterm-256color");
  ASSERT_NE(display_, nullptr);
  Screen screen = desktop();
  screen[2 * kColumns + 3] = Cell{0xC9, 0xFFFFFF, 0x0000FF};  // box corner, white on blue
  screen[2 * kColumns + 4] = Cell{'K', 0xFFFFFF, 0x0000FF};
  display_->present(screen, Cursor{true, 10, 20});
  const std::string out = pty_->take_until("\x1b[?25h");
  EXPECT_NE(out.find("\u2554K"), std::string::npos);
  EXPECT_NE(out.find("\x1b[97;104m"), std::string::npos) << "bright white on bright blue";
  EXPECT_NE(out.find("\x1b[11;21H"), std::string::npos) << "cursor at row 10, column 20";

  // Only the changed cell goes out the second time.
  screen[5 * kColumns + 6].ch = 'Z';
  display_->present(screen, Cursor{true, 10, 20});
  const std::string again = pty_->take_until("\x1b[?25h");
  EXPECT_NE(again.find("\x1b[6;7HZ"), std::string::npos);
  EXPECT_LT(again.size(), 40u);
}

TEST_F(TerminalDisplay, KeysWithModifiersUnderBothTerminalDescriptions) {
  struct {
    const char *bytes;
    Key key;
    std::uint8_t ch;
    unsigned mods;
  } const cases[] = {
      {"\x1b[1;5P", Key::F1, 0, kCtrl},   // Ctrl+F1, not F25
      {"\x1b[21;3~", Key::F10, 0, kAlt},  // Alt+F10
      {"\x1b[15;3~", Key::F5, 0, kAlt},   // Alt+F5
      {"\x1b[21~", Key::F10, 0, 0},
      {"\x1b[Z", Key::BackTab, 0, kShift},
      {"\x18", Key::None, 'x', kCtrl},
      {"\x1b"
       "f",
       Key::None, 'f', kAlt},
      {"a", Key::None, 'a', 0},
      {"\x7f", Key::Backspace, 0, 0},
      {"\x1b[A", Key::Up, 0, 0},
      {"\x1b[6~", Key::PageDown, 0, 0},
      {"\x1b[2~", Key::Insert, 0, 0},
      {"\x1b[3~", Key::Delete, 0, 0},
  };
  for (const char *term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    open(term);
    ASSERT_NE(display_, nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const auto &c = cases[i];
      SCOPED_TRACE(i);
      pty_->type(c.bytes);
      const auto event = next();
      ASSERT_TRUE(event.has_value());
      EXPECT_EQ(event->kind, InputEvent::Kind::Key);
      EXPECT_EQ(event->key, c.key);
      EXPECT_EQ(event->ch, c.ch);
      EXPECT_EQ(event->mods, c.mods);
    }
    // Escape on its own arrives once the terminal library stops waiting
    // for the rest of a sequence.
    pty_->type("\x1b");
    const auto escape = next();
    ASSERT_TRUE(escape.has_value());
    EXPECT_EQ(escape->key, Key::Esc);
    display_.reset();
  }
}

// Escape as "CSI 27 u" is complete as it arrives: a key right behind it is
// a key of its own, not Alt with that key, however soon it follows.
TEST_F(TerminalDisplay, EscapeAsCsi27uIsNotAltWithTheNextKey) {
  for (const char *term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    open(term);
    ASSERT_NE(display_, nullptr);
    pty_->type(
        "\x1b[27u"
        "x"
        "\x1b[27u\x1b[27u"
        "\x1b[A");
    struct {
      Key key;
      std::uint8_t ch;
    } const expected[] = {{Key::Esc, 0}, {Key::None, 'x'}, {Key::Esc, 0}, {Key::Esc, 0}, {Key::Up, 0}};
    for (const auto &want : expected) {
      const auto event = next();
      ASSERT_TRUE(event.has_value());
      EXPECT_EQ(event->kind, InputEvent::Kind::Key);
      EXPECT_EQ(event->key, want.key);
      EXPECT_EQ(event->ch, want.ch);
      EXPECT_EQ(event->mods, 0u);
    }
    display_.reset();
  }
}

TEST_F(TerminalDisplay, MouseButtonsUnderBothTerminalDescriptions) {
  for (const char *term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    open(term);
    ASSERT_NE(display_, nullptr);
    // Press and release of the left button at column 10, row 5 (1-based),
    // then a right-button press at the bottom-right cell of the desktop.
    pty_->type("\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<2;80;29M");
    auto event = next();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, InputEvent::Kind::Mouse);
    EXPECT_EQ(event->button, 1);
    EXPECT_EQ(event->row, 4);
    EXPECT_EQ(event->col, 9);
    event = next();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, InputEvent::Kind::Mouse);
    EXPECT_EQ(event->button, 2);
    EXPECT_EQ(event->row, 28);
    EXPECT_EQ(event->col, 79);
    display_.reset();
  }
}

TEST_F(TerminalDisplay, TooSmallAfterResizeShowsMessageThenRedrawsEverything) {
  open("xterm-256color");
  ASSERT_NE(display_, nullptr);
  Screen screen = desktop();
  screen[0].ch = 'Q';
  display_->present(screen, Cursor{});
  pty_->take_until("Q");

  pty_->resize(60, 20);
  auto event = next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->kind, InputEvent::Kind::Resize);
  EXPECT_NE(pty_->take_until("larger.").find("at least 80 columns by 29 rows"), std::string::npos);
  // What the program presents meanwhile is kept, not drawn.
  screen[1].ch = 'R';
  display_->present(screen, Cursor{});
  // Keys typed meanwhile would act on a screen nobody sees: they are
  // dropped, as clicks are.
  pty_->type("\x18\r");  // Ctrl+X, Enter
  EXPECT_FALSE(next(300).has_value());

  pty_->resize(80, 29);
  event = next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->kind, InputEvent::Kind::Resize);
  const std::string out = pty_->take_until("QR");
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "cleared first";
  EXPECT_NE(out.find("QR"), std::string::npos);
  pty_->type("a");
  event = next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->ch, 'a');
}

TEST_F(TerminalDisplay, NoEventBeforeTheTimeOut) {
  open("xterm-256color");
  ASSERT_NE(display_, nullptr);
  const auto start = std::chrono::steady_clock::now();
  InputEvent event;
  EXPECT_FALSE(display_->next_event(event, 100));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 90ms);
  // It ends at all, with no event coming; the bound is far beyond any delay.
  EXPECT_LT(waited, 60s);
  display_->bell();
  EXPECT_NE(pty_->take_until("\a").find('\a'), std::string::npos);
}

}  // namespace
}  // namespace kv::display

namespace kv::display {
namespace {

// A child process that shows a desktop on the pseudo-terminal and waits
// there to be killed.
pid_t run_display_in_child(const PseudoTerminal &pty) {
  const pid_t child = fork();
  if (child == 0) {
    auto display = terminal::open_terminal_display(pty.slave(), pty.slave());
    if (!display) _exit(2);
    display->present(Screen{}, Cursor{true, 1, 1});
    for (;;) pause();
  }
  return child;
}

// korvane itself on the pseudo-terminal, under the given TERM. Only exec
// runs in the child: this process has threads, whose locks a forked child
// would inherit held.
pid_t run_korvane_in_child(const PseudoTerminal &pty, const std::string &term) {
  const std::string term_setting = "TERM=" + term;
  const char *path = std::getenv("PATH");
  const std::string path_setting = std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin");
  char *const argv[] = {const_cast<char *>("korvane"), nullptr};
  char *const envp[] = {const_cast<char *>(term_setting.c_str()), const_cast<char *>(path_setting.c_str()), nullptr};
  const pid_t child = fork();
  if (child == 0) {
    dup2(pty.slave(), STDIN_FILENO);
    dup2(pty.slave(), STDOUT_FILENO);
    // korvane starts as from a terminal: a test run under nohup would
    // otherwise hand it SIGHUP ignored, which it rightly keeps ignored.
    signal(SIGHUP, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    execve(KV_TEST_BIN_DIR "/korvane", argv, envp);
    _exit(127);
  }
  return child;
}

// A program killed while it shows the desktop leaves the terminal as it
// found it: line editing and echo on, the main screen back, the cursor shown.
TEST(TerminalRestore, FatalSignalPutsTheTerminalBack) {
  setenv("TERM", "xterm-256color", 1);
  PseudoTerminal pty(kColumns, kRows, PseudoTerminal::Reading::later);
  ASSERT_TRUE(pty.ok());
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);

  const pid_t child = run_display_in_child(pty);
  ASSERT_GE(child, 0);
  pty.start_reading();
  pty.take_until("\x1b[?25h");  // the first frame is out
  termios raw{};
  ASSERT_EQ(tcgetattr(pty.slave(), &raw), 0);
  EXPECT_FALSE(raw.c_lflag & ICANON) << "the display reads keys one by one";

  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "dies of the signal as before";
  const std::string out = pty.take_until("\x1b[?1049l");
  EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
}

// Held as the window system holds its display: made before main, so that
// exit() runs every exit handler before it destroys the display.
std::unique_ptr<Display> g_held_display;

// A program that leaves through exit() with the display still open, or that
// aborts, gets the main screen back untouched: nothing clears or draws once
// it is back.
TEST(TerminalRestore, NothingIsDrawnOnTheMainScreenOnceItIsBack) {
  enum class Ending { exit, abort };
  for (const char *term : {"xterm-256color", "tmux-256color"}) {
    for (const Ending ending : {Ending::exit, Ending::abort}) {
      SCOPED_TRACE(std::string(term) + (ending == Ending::exit ? " exit" : " abort"));
      setenv("TERM", term, 1);
      PseudoTerminal pty(kColumns, kRows, PseudoTerminal::Reading::later);
      ASSERT_TRUE(pty.ok());
      const pid_t child = fork();
      if (child == 0) {
        g_held_display = terminal::open_terminal_display(pty.slave(), pty.slave());
        Display *display = g_held_display.get();
        if (display == nullptr) _exit(2);
        Screen screen;
        screen[0].ch = 'Q';
        display->present(screen, Cursor{true, 1, 1});
        if (ending == Ending::abort) abort();
        std::exit(0);
      }
      ASSERT_GE(child, 0);
      pty.start_reading();
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      if (ending == Ending::exit) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      else EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
      // Whatever the child wrote is ahead of this mark.
      ASSERT_EQ(write(pty.slave(), "<end>", 5), 5);
      const std::string out = pty.take_until("<end>");
      const std::size_t back = out.find("\x1b[?1049l");
      ASSERT_NE(back, std::string::npos) << "the main screen is back";
      EXPECT_LT(out.find('Q'), back) << "the desktop was drawn on the alternate screen";
      const std::string after = out.substr(back, out.find("<end>") - back);
      for (const char *drawing : {"\x1b[J", "\x1b[2J", "\x1b[H", "Q"})
        EXPECT_EQ(after.find(drawing), std::string::npos) << "on the main screen: " << drawing + 1;
    }
  }
}

// SIGTERM and SIGHUP end korvane like a kill from another terminal: it puts
// back each mode it set, under both roads through the terminal library, the
// keypad and cursor keys among them.
TEST(TerminalRestore, EverySignalPutsEveryModeBack) {
  for (const char *term : {"xterm-256color", "tmux-256color"}) {
    for (const int sig : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(term) + " signal " + std::to_string(sig));
      PseudoTerminal pty(kColumns, kRows);
      ASSERT_TRUE(pty.ok());
      const pid_t child = run_korvane_in_child(pty, term);
      ASSERT_GE(child, 0);
      const std::string start = pty.take_until("corner");  // the title box is out
      for (const char *set : {"\x1b[?1h", "\x1b=", "\x1b[?1000h", "\x1b[?1006h"})
        EXPECT_NE(start.find(set), std::string::npos) << "set at start: " << set + 1;
      kill(child, sig);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
      const std::string out = pty.take_until("\x1b[?1049l");
      for (const char *reset : {"\x1b[?1l", "\x1b>", "\x1b[?1000l", "\x1b[?1006l", "\x1b[?25h", "\x1b[?1049l"})
        EXPECT_NE(out.find(reset), std::string::npos) << "put back: " << reset + 1;
    }
  }
}

}  // namespace
}  // namespace kv::display
