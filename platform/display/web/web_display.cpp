// The web display over the gateway's socket. Everything happens on the
// program's own thread: present and bell write at once, next_event waits on
// the socket. A socket the gateway closed (the tab's session ended, the
// gateway stopped) makes the display go away, which ends the program the way
// a closed terminal does: its loop ends and open dialogs are cancelled.
#include "web/web_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "kv/web_protocol.h"
#include "web/input_decoder.h"
#include "web/screen_encoder.h"

namespace kv::display::web {
namespace {

using kv::web::Message;

// Keeps the last desktop and cursor it was given, so it can resend them when the gateway asks
// without involving the window system. Incoming bytes collect in in_, are cut into frames and
// decoded into events_, which next_event drains. All of this state is used without a lock.
class WebDisplay final : public Display {
 public:
  explicit WebDisplay(int fd) : fd_(fd) {}
  ~WebDisplay() override { ::close(fd_); }
  // The destructor closes fd_, so a copy would close the same descriptor twice.
  WebDisplay(const WebDisplay &) = delete;
  WebDisplay &operator=(const WebDisplay &) = delete;

  void present(const Screen &screen, const Cursor &cursor) override {
    screen_ = screen;
    cursor_ = cursor;
    send_changes();
  }

  bool next_event(InputEvent &event, int timeout_ms) override {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so that interrupted waits and incomplete frames do not stretch the timeout. A
    // negative timeout never looks at it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
      if (!events_.empty()) {
        event = events_.front();
        events_.pop_front();
        return true;
      }
      // Tested after the queue, so input decoded before the socket went away is still delivered.
      // From then on each call returns Quit at once.
      if (closed_) {
        event = InputEvent{};
        event.kind = InputEvent::Kind::Quit;
        return true;
      }
      int wait = -1;
      if (timeout_ms >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The cast drops fractions of a millisecond: 0.4 ms past the deadline gives 0, not a
        // negative number. A timeout of 0 therefore normally still polls once without blocking.
        if (left < 0) return false;
        wait = static_cast<int>(left);
      }
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, wait);
      // An interrupted poll goes round again with the time that is left; other failures count as a
      // lost socket.
      if (ready < 0 && errno != EINTR) closed_ = true;
      if (ready > 0) read_input();
      if (ready == 0 && timeout_ms >= 0) return false;
    }
  }

  void bell() override { send(std::string(1, static_cast<char>(Message::Bell))); }

  bool takes_print_jobs() const override { return true; }

  void print_job(std::string_view text) override {
    // One byte of each message goes to its type. A text of 2 * kPiece + 5 bytes goes out as three
    // PrintData messages, the last with 5 bytes of text, then PrintEnd; an empty text sends
    // PrintEnd alone.
    constexpr std::size_t kPiece = kv::web::kMaxMessage - 1;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      std::string body(1, static_cast<char>(Message::PrintData));
      body.append(text.substr(at, kPiece));
      send(body);
    }
    send(std::string(1, static_cast<char>(Message::PrintEnd)));
  }

 private:
  // Gathers the cell and cursor frames into one buffer for a single write. When neither has
  // changed the buffer stays empty and nothing is sent.
  void send_changes() {
    std::string out;
    const std::string cells = encoder_.encode(screen_);
    if (!cells.empty()) kv::web::append_frame(out, cells);
    if (!cursor_sent_ || cursor_.visible != shown_cursor_.visible || cursor_.row != shown_cursor_.row ||
        cursor_.col != shown_cursor_.col) {
      std::string body(1, static_cast<char>(Message::Cursor));
      // A cursor outside the desktop goes out as hidden, with zeros for its place. Rows up to 28
      // and columns up to 79 each fit in one byte.
      const bool on =
          cursor_.visible && cursor_.row >= 0 && cursor_.row < kRows && cursor_.col >= 0 && cursor_.col < kColumns;
      body += static_cast<char>(on ? 1 : 0);
      body += static_cast<char>(on ? cursor_.row : 0);
      body += static_cast<char>(on ? cursor_.col : 0);
      kv::web::append_frame(out, body);
      shown_cursor_ = cursor_;
      cursor_sent_ = true;
    }
    write_all(out);
  }

  void send(std::string_view body) {
    std::string out;
    kv::web::append_frame(out, body);
    write_all(out);
  }

  void write_all(std::string_view data) {
    while (!data.empty() && !closed_) {
      // The socket may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished
      // peer into an error return instead of a SIGPIPE that would end the program.
      const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        closed_ = true;
        return;
      }
      data.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Does one recv per successful poll, then handles every complete frame. An unfinished frame
  // stays in in_ until later bytes complete it.
  void read_input() {
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      closed_ = true;
      return;
    }
    in_.append(buffer, static_cast<std::size_t>(n));
    for (;;) {
      bool bad = false;
      const std::size_t length = kv::web::frame_length(in_, bad);
      if (bad) {
        closed_ = true;  // not the gateway speaking: stop listening
        return;
      }
      if (length == 0) return;
      // Four bytes precede the body: for length 3 the body is bytes 4 to 6 and 7 bytes are erased.
      // The view points into in_, so handle must not change in_, and the erase has to come after
      // it.
      handle(std::string_view(in_).substr(4, length));
      in_.erase(0, 4 + length);
    }
  }

  // The body holds at least its type byte, since read_input stops at length 0.
  void handle(std::string_view body) {
    switch (static_cast<Message>(body[0])) {
      case Message::Refresh:
        encoder_.invalidate();
        cursor_sent_ = false;
        send_changes();
        return;
      case Message::Quit: closed_ = true; return;
      default:
        if (auto event = decode_input(body)) events_.push_back(*event);
    }
  }

  int fd_;
  ScreenEncoder encoder_;
  Screen screen_{};
  Cursor cursor_{};
  Cursor shown_cursor_{};
  // False until a cursor frame is sent and again after a Refresh, which forces one out even when
  // the cursor equals shown_cursor_.
  bool cursor_sent_ = false;
  bool closed_ = false;
  std::string in_;
  std::deque<InputEvent> events_;
};

}  // namespace

// Checks only that the variable is set and not empty. Ask before make_web_display, which removes
// the variable on success.
bool web_display_wanted() {
  const char *value = std::getenv(kv::web::kSocketVariable);
  return value != nullptr && *value != '\0';
}

std::unique_ptr<Display> make_web_display() {
  const char *value = std::getenv(kv::web::kSocketVariable);
  char *end = nullptr;
  const long fd = value != nullptr ? std::strtol(value, &end, 10) : -1;
  int type = 0;
  socklen_t size = sizeof type;
  // With the variable unset, end and value are both null, so the first test succeeds and *end is
  // never read. The same test catches text without digits, and the next one trailing characters,
  // as in "7x".
  if (end == value || *end != '\0' || fd < 0 || fd > 65535 ||
      ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) {
    std::fprintf(stderr, "%s=%s does not name the gateway's socket; start the program from korvane-web.\n",
                 kv::web::kSocketVariable, value != nullptr ? value : "");
    return nullptr;
  }
  // Commands the program starts (a printer command) get neither the socket
  // nor the setting.
  ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  ::unsetenv(kv::web::kSocketVariable);
  return make_web_display_on(static_cast<int>(fd));
}

std::unique_ptr<Display> make_web_display_on(int fd) { return std::make_unique<WebDisplay>(fd); }

}  // namespace kv::display::web
