// The display for people: the desktop in a terminal, through libtickit.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <tickit.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "kv/display.h"
#include "terminal/frame_painter.h"
#include "terminal/key_translation.h"
#include "terminal/palette.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_restore.h"

namespace kv::display {
namespace {

using terminal::FramePainter;
using terminal::PaintSink;

std::string too_small_text(int cols, int lines) {
  char text[160];
  std::snprintf(text, sizeof text,
                "Korvane needs a terminal of at least %d columns by %d rows; this one has %d "
                "columns by %d rows.",
                kColumns, kRows, cols, lines);
  return text;
}

struct TerminfoFindings {
  bool no_cursor_address = false;
  bool xterm_mouse = false;  // the description's mouse key is an xterm report
};

// Terminals that speak xterm's mouse reports (the press-and-release mode
// 1000 and the SGR encoding 1006) whatever their description says; others
// are known by a mouse key of "ESC [ M" or "ESC [ <" in theirs.
bool xterm_mouse_family(std::string_view term) {
  constexpr std::string_view kFamilies[] = {"xterm", "tmux",   "screen",  "rxvt",    "alacritty", "foot",
                                            "kitty", "st-",    "wezterm", "konsole", "gnome",     "vte",
                                            "putty", "mintty", "iterm",   "contour", "mlterm",    "terminator"};
  for (std::string_view family : kFamilies)
    if (term.substr(0, family.size()) == family) return true;
  return term == "st";
}

// terminfo's kf13 to kf63 describe F1 to F12 with modifiers on PC keyboards
// and would be matched before the modifier-aware decoding (Ctrl+F1 would
// arrive as a plain F25); kmous would swallow the start of SGR mouse
// reports. Hiding them lets libtickit decode both itself.
//
// A terminal without cursor addressing (TERM=dumb) cannot show the desktop,
// and libtickit aborts the program on one; the hook notes it and hands
// libtickit a stand-in so that the terminal can be refused politely.
const char *terminfo_hook(const char *name, const char *value, void *data) {
  if (std::strncmp(name, "key_f", 5) == 0 && std::atoi(name + 5) >= 13) return nullptr;
  auto *findings = static_cast<TerminfoFindings *>(data);
  if (std::strcmp(name, "key_mouse") == 0) {
    if (value != nullptr && (std::strcmp(value, "\x1b[M") == 0 || std::strcmp(value, "\x1b[<") == 0))
      findings->xterm_mouse = true;
    return nullptr;
  }
  if (value == nullptr && std::strcmp(name, "cursor_address") == 0) findings->no_cursor_address = true;
  // Such a terminal lacks the other movements too, which libtickit also
  // insists on; any stand-in will do, as it is never used.
  if (value == nullptr && findings->no_cursor_address && std::strncmp(name, "key_", 4) != 0) {
    return "\x1b[%i%p1%d;%p2%dH";
  }
  return value;
}

const char *term_name() {
  const char *term = std::getenv("TERM");
  return term != nullptr ? term : "";
}

bool wants_rgb_from_environment() {
  const char *colorterm = std::getenv("COLORTERM");
  if (colorterm == nullptr) return false;
  const std::string_view value = colorterm;
  return value == "truecolor" || value == "24bit";
}

class TerminalDisplay final : public Display, private PaintSink {
 public:
  TerminalDisplay(TickitTerm *term, int input_fd, bool xterm_mouse)
      : term_(term), pen_(tickit_pen_new()), input_fd_(input_fd) {
    tickit_term_set_output_buffer(term_, 1 << 16);
    tickit_term_await_started_msec(term_, 100);
    detect_rgb();
    alternate_screen_ = tickit_term_setctl_int(term_, TICKIT_TERMCTL_ALTSCREEN, 1) != 0;
    tickit_term_setctl_int(term_, TICKIT_TERMCTL_CURSORVIS, 0);
    tickit_term_setctl_int(term_, TICKIT_TERMCTL_MOUSE, TICKIT_TERM_MOUSEMODE_CLICK);
    // Only libtickit's xterm driver turns mouse reporting on; under the
    // terminfo driver (tmux, screen, ...) the modes are set here, and the
    // reports are decoded by libtickit all the same.
    const char *driver = tickit_term_get_drivername(term_);
    own_mouse_modes_ = xterm_mouse && (driver == nullptr || std::strcmp(driver, "xterm") != 0);
    if (own_mouse_modes_) write(kMouseOn);
    tickit_term_observe_sigwinch(term_, true);
    tickit_term_get_size(term_, &lines_, &cols_);
    tickit_term_bind_event(term_, TICKIT_TERM_ON_KEY, TickitBindFlags(0), on_key, this);
    tickit_term_bind_event(term_, TICKIT_TERM_ON_MOUSE, TickitBindFlags(0), on_mouse, this);
    tickit_term_bind_event(term_, TICKIT_TERM_ON_RESIZE, TickitBindFlags(0), on_resize, this);
    redraw();
    terminal::release_at_exit(release_hook, this);
  }

  ~TerminalDisplay() override {
    release();
    tickit_pen_unref(pen_);
  }

  TerminalDisplay(const TerminalDisplay &) = delete;
  TerminalDisplay &operator=(const TerminalDisplay &) = delete;

  void present(const Screen &screen, const Cursor &cursor) override {
    screen_ = screen;
    cursor_ = cursor;
    have_screen_ = true;
    if (term_ == nullptr || too_small()) return;
    painter_.paint(screen_, cursor_, *this);
    tickit_term_flush(term_);
  }

  bool next_event(InputEvent &event, int timeout_ms) override {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
      if (term_ == nullptr) {
        event = InputEvent{};
        event.kind = InputEvent::Kind::Quit;
        return true;
      }
      if (!events_.empty()) {
        event = events_.front();
        events_.pop_front();
        return true;
      }
      if (input_closed()) {
        event = InputEvent{};
        event.kind = InputEvent::Kind::Quit;
        return true;
      }
      long wait = -1;
      if (timeout_ms >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0) return false;
        wait = left;
      }
      // A resize signal that lands just before the wait is noticed at the
      // next wake-up at the latest, so an endless wait is cut into slices.
      if (wait < 0 || wait > 250) wait = 250;
      tickit_term_input_wait_msec(term_, wait);
    }
  }

  void bell() override {
    if (term_ == nullptr) return;
    tickit_term_printn(term_, "\a", 1);
    tickit_term_flush(term_);
  }

 private:
  // Gives the terminal back, once: libtickit undoes the modes it set, the
  // main screen comes back as the user left it. The desktop was drawn on the
  // alternate screen, which goes with it; only a terminal without one gets
  // the desktop wiped instead.
  void release() {
    if (term_ == nullptr) return;
    terminal::release_at_exit(nullptr, this);
    if (own_mouse_modes_) write(kMouseOff);
    tickit_term_setpen(term_, default_pen());
    if (!alternate_screen_) tickit_term_clear(term_);
    tickit_term_flush(term_);
    tickit_term_observe_sigwinch(term_, false);
    tickit_term_unref(term_);
    term_ = nullptr;
    terminal::disarm_terminal_restore();
  }
  static void release_hook(void *self) { static_cast<TerminalDisplay *>(self)->release(); }

  // PaintSink over libtickit.
  void clear() override {
    tickit_term_setpen(term_, default_pen());
    colours_valid_ = false;
    tickit_term_clear(term_);
  }
  void move_to(int row, int col) override { tickit_term_goto(term_, row, col); }
  void set_colours(std::uint32_t fg, std::uint32_t bg) override {
    if (colours_valid_ && fg == fg_ && bg == bg_) return;
    fg_ = fg;
    bg_ = bg;
    colours_valid_ = true;
    set_pen_colour(TICKIT_PEN_FG, fg);
    set_pen_colour(TICKIT_PEN_BG, bg);
    tickit_term_setpen(term_, pen_);
  }
  void write(std::string_view utf8) override { tickit_term_printn(term_, utf8.data(), utf8.size()); }
  void show_cursor(bool visible, int row, int col) override {
    if (visible) tickit_term_goto(term_, row, col);
    if (visible != cursor_shown_) {
      tickit_term_setctl_int(term_, TICKIT_TERMCTL_CURSORVIS, visible ? 1 : 0);
      cursor_shown_ = visible;
    }
  }

  void set_pen_colour(TickitPenAttr attr, std::uint32_t rgb) {
    // The index is what terminals without 24-bit colour show; libtickit
    // sends the RGB value instead where the terminal takes it.
    tickit_pen_set_colour_attr(pen_, attr, terminal::nearest_indexed_colour(rgb));
    if (rgb_) {
      tickit_pen_set_colour_attr_rgb8(
          pen_, attr,
          TickitPenRGB8{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                        static_cast<std::uint8_t>(rgb)});
    }
  }

  const TickitPen *default_pen() {
    if (default_pen_ == nullptr) default_pen_.reset(tickit_pen_new());
    return default_pen_.get();
  }

  void detect_rgb() {
    // Only libtickit's xterm driver knows 24-bit colour; it asks the
    // terminal at start-up, and COLORTERM speaks for terminals that do not
    // answer (tmux among them).
    const TickitTermCtl ctl = tickit_termctl_lookup("xterm.cap_rgb8");
    int value = 0;
    if (ctl == 0 || !tickit_term_getctl_int(term_, ctl, &value)) return;
    if (!value && wants_rgb_from_environment() && tickit_term_setctl_int(term_, ctl, 1)) value = 1;
    rgb_ = value != 0;
  }

  bool too_small() const { return lines_ < kRows || cols_ < kColumns; }

  // Everything again: after start and after each change of size.
  void redraw() {
    painter_.invalidate();
    if (too_small()) {
      show_too_small();
    } else if (have_screen_) {
      painter_.paint(screen_, cursor_, *this);
    } else {
      clear();
    }
    tickit_term_flush(term_);
  }

  void show_too_small() {
    clear();
    show_cursor(false, 0, 0);
    const std::string text = too_small_text(cols_, lines_) + " Please make it larger.";
    // Word-wrapped into the columns there are.
    const int width = cols_ > 0 ? cols_ : 1;
    std::string_view rest = text;
    for (int line = 0; line < lines_ && !rest.empty(); ++line) {
      std::size_t take = rest.size();
      if (take > static_cast<std::size_t>(width)) {
        take = rest.rfind(' ', static_cast<std::size_t>(width));
        if (take == std::string_view::npos || take == 0) take = static_cast<std::size_t>(width);
      }
      tickit_term_goto(term_, line, 0);
      tickit_term_printn(term_, rest.data(), take);
      rest.remove_prefix(take);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
  }

  bool input_closed() const {
    pollfd fd{input_fd_, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) return false;
    return (fd.revents & (POLLHUP | POLLNVAL | POLLERR)) != 0 && (fd.revents & POLLIN) == 0;
  }

  // While the terminal is too small the desktop is not shown: keys, like
  // clicks, would act on a screen nobody sees, so they are dropped.
  static int on_key(TickitTerm *, TickitEventFlags, void *info, void *self) {
    auto *display = static_cast<TerminalDisplay *>(self);
    if (display->too_small()) return 1;
    if (auto event = terminal::translate_key(*static_cast<TickitKeyEventInfo *>(info))) {
      display->events_.push_back(*event);
    }
    return 1;
  }

  static int on_mouse(TickitTerm *, TickitEventFlags, void *info, void *self) {
    auto *display = static_cast<TerminalDisplay *>(self);
    if (display->too_small()) return 1;
    if (auto event = terminal::translate_mouse(*static_cast<TickitMouseEventInfo *>(info))) {
      display->events_.push_back(*event);
    }
    return 1;
  }

  static int on_resize(TickitTerm *, TickitEventFlags, void *info, void *self) {
    auto *display = static_cast<TerminalDisplay *>(self);
    const auto *size = static_cast<TickitResizeEventInfo *>(info);
    display->lines_ = size->lines;
    display->cols_ = size->cols;
    display->redraw();
    InputEvent event;
    event.kind = InputEvent::Kind::Resize;
    display->events_.push_back(event);
    return 1;
  }

  struct PenDeleter {
    void operator()(TickitPen *pen) const { tickit_pen_unref(pen); }
  };

  // Mouse presses and releases, reported in the SGR encoding.
  static constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
  static constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

  TickitTerm *term_;
  TickitPen *pen_;
  int input_fd_;
  bool own_mouse_modes_ = false;
  bool alternate_screen_ = false;
  std::unique_ptr<TickitPen, PenDeleter> default_pen_;
  bool rgb_ = false;
  int lines_ = 0;
  int cols_ = 0;

  FramePainter painter_;
  Screen screen_{};
  Cursor cursor_{};
  bool have_screen_ = false;

  bool colours_valid_ = false;
  std::uint32_t fg_ = 0;
  std::uint32_t bg_ = 0;
  bool cursor_shown_ = false;

  std::deque<InputEvent> events_;
};

// The size of the terminal, before libtickit is started.
bool terminal_size(int fd, int &lines, int &cols) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  lines = size.ws_row;
  cols = size.ws_col;
  return true;
}

}  // namespace

std::unique_ptr<Display> terminal::open_terminal_display(int input_fd, int output_fd) {
  int lines = 0;
  int cols = 0;
  if (terminal_size(output_fd, lines, cols) && (lines < kRows || cols < kColumns)) {
    std::fprintf(stderr, "%s Enlarge the window and start again.\n", too_small_text(cols, lines).c_str());
    return nullptr;
  }
  // Keys come from standard input; anything but the terminal there (a file,
  // /dev/null) would leave the program without a keyboard.
  if (!isatty(input_fd)) {
    std::fprintf(stderr, "Korvane reads its keys from the terminal; standard input is not one.\n");
    return nullptr;
  }
  terminal::arm_terminal_restore(output_fd);
  // libtickit may consult the hook after the build, so it outlives this call.
  static TerminfoFindings findings;
  static const TickitTermBuilder::TickitTerminfoHook hook = {terminfo_hook, &findings};
  findings = TerminfoFindings{};
  TickitTermBuilder builder{};
  builder.open = TickitTermBuilder::TICKIT_OPEN_FDS;
  builder.input_fd = input_fd;
  builder.output_fd = output_fd;
  builder.ti_hook = &hook;
  TickitTerm *term = tickit_term_build(&builder);
  if (term == nullptr) {
    const int error = errno;
    terminal::disarm_terminal_restore();
    std::fprintf(stderr, "Korvane cannot use this terminal (TERM=%s): %s.\n", term_name(), std::strerror(error));
    return nullptr;
  }
  if (findings.no_cursor_address) {
    tickit_term_unref(term);
    terminal::disarm_terminal_restore();
    std::fprintf(stderr,
                 "Korvane cannot use this terminal (TERM=%s): it cannot move the cursor. Set TERM "
                 "to the terminal's own type, such as xterm-256color.\n",
                 term_name());
    return nullptr;
  }
  // Ctrl+C, Ctrl+Z and Ctrl+\ are keys of the program (Ctrl+C is Form >
  // Create), not signals that would stop it. libtickit puts back the modes
  // it found when the terminal is released, and the restore armed above does
  // the same after a fatal signal.
  if (struct termios modes; tcgetattr(input_fd, &modes) == 0) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    tcsetattr(input_fd, TCSANOW, &modes);
  }
  return std::make_unique<TerminalDisplay>(term, input_fd, findings.xterm_mouse || xterm_mouse_family(term_name()));
}

std::unique_ptr<Display> make_terminal_display() {
  return terminal::open_terminal_display(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace kv::display
