// The web display below the window system: what it sends for a desktop and
// what it makes of the browser's input, over a real socket pair.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../../platform/display/web/input_decoder.h"
#include "../../platform/display/web/screen_encoder.h"
#include "../../platform/display/web/web_display.h"
#include "kv/web_protocol.h"

namespace {

using namespace kv::display;
namespace proto = kv::web;

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

TEST(ScreenEncoder, SendsEverythingFirstThenOnlyTheChangedRun) {
  web::ScreenEncoder encoder;
  Screen screen{};
  const std::string full = encoder.encode(screen);
  // One run per row of one colour pair: header and 80 glyphs each.
  EXPECT_EQ(full.size(), 1 + kRows * (proto::kRunHeader + kColumns));
  EXPECT_EQ(encoder.encode(screen), "");

  screen[3 * kColumns + 10].ch = 'A';
  screen[3 * kColumns + 11] = Cell{'B', 0xFF0000, 0x0000FF};
  const std::string change = encoder.encode(screen);
  EXPECT_EQ(change, std::string(1, 'S') + bytes({3, 10, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 'A'}) +
                        bytes({3, 11, 1, 0xFF, 0, 0, 0, 0, 0xFF, 'B'}));

  // Two changes a few cells apart are one run; far apart, two.
  screen[5 * kColumns + 0].ch = 'x';
  screen[5 * kColumns + 3].ch = 'y';
  screen[5 * kColumns + 70].ch = 'z';
  const std::string two = encoder.encode(screen);
  EXPECT_EQ(two.size(), 1 + (proto::kRunHeader + 4) + (proto::kRunHeader + 1));
  encoder.invalidate();
  EXPECT_EQ(encoder.encode(screen).size(), full.size() + 2 * proto::kRunHeader);
}

TEST(InputDecoder, ReadsKeysAndPressesAndRefusesTheRest) {
  struct Case {
    std::string body;
    bool event;
  };
  const Case cases[] = {
      {bytes({'K', 0, 'a', 0}), true},
      {bytes({'K', static_cast<int>(Key::F1), 0, kCtrl}), true},
      {bytes({'K', 200, 0, 0}), false},       // no such key
      {bytes({'K', 0, 0, 0}), false},         // no character
      {bytes({'K', 0, 'a'}), false},          // short
      {bytes({'M', 0, 2, 28, 79, 0}), true},  // right button, last cell
      {bytes({'M', 0, 2, 29, 0, 0}), false},  // below the desktop
      {bytes({'M', 0, 4, 1, 1, 0}), false},   // no such button
      {bytes({'M', 1, 1, 1, 1, 0}), false},   // a release
      {bytes({'R', 100, 40}), true},
      {bytes({'Q'}), false},
      {"", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(web::decode_input(c.body).has_value(), c.event) << testing::PrintToString(c.body);
  const auto right = web::decode_input(bytes({'M', 0, 2, 28, 79, kShift}));
  ASSERT_TRUE(right);
  EXPECT_EQ(right->button, 2);
  EXPECT_EQ(right->row, 28);
  EXPECT_EQ(right->col, 79);
  const auto back = web::decode_input(bytes({'K', static_cast<int>(Key::Tab), 0, kShift}));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->key, Key::BackTab);
}

// The next message from the display; what it read beyond stays in `data`.
std::string read_frame(int fd, std::string &data) {
  char buffer[8192];
  for (;;) {
    bool bad = false;
    const std::size_t n = proto::frame_length(data, bad);
    if (bad) return "bad";
    if (n > 0) {
      std::string body = data.substr(4, n);
      data.erase(0, 4 + n);
      return body;
    }
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return "";
    data.append(buffer, static_cast<std::size_t>(got));
  }
}

TEST(WebDisplay, RefreshesOnRequestAndEndsWhenTheGatewayGoes) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  auto display = web::make_web_display_on(ends[0]);
  std::string pending;
  Screen screen{};
  display->present(screen, Cursor{true, 2, 3});
  EXPECT_EQ(read_frame(ends[1], pending).size(), 1 + kRows * (proto::kRunHeader + kColumns));
  EXPECT_EQ(read_frame(ends[1], pending), bytes({'C', 1, 2, 3}));

  std::string input;
  proto::append_frame(input, bytes({'F'}));
  proto::append_frame(input, bytes({'K', 0, 'q', 0}));
  ASSERT_EQ(::write(ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  InputEvent event;
  ASSERT_TRUE(display->next_event(event, 5000));
  EXPECT_EQ(event.ch, 'q');
  // The refresh was answered with the whole desktop and the cursor.
  EXPECT_EQ(read_frame(ends[1], pending).size(), 1 + kRows * (proto::kRunHeader + kColumns));
  EXPECT_EQ(read_frame(ends[1], pending), bytes({'C', 1, 2, 3}));

  display->print_job("line\r\n");
  EXPECT_EQ(read_frame(ends[1], pending), "Pline\r\n");
  EXPECT_EQ(read_frame(ends[1], pending), "J");

  ::close(ends[1]);
  ASSERT_TRUE(display->next_event(event, -1));
  EXPECT_EQ(event.kind, InputEvent::Kind::Quit);
}

// A program started by hand with the gateway's setting gets no display and
// says why, rather than writing its desktop into some other file.
TEST(WebDisplay, RefusesASettingThatNamesNoSocket) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  for (const std::string &value : std::vector<std::string>{"abc", "-1", "99999", std::to_string(pipe_ends[0])}) {
    ::setenv(proto::kSocketVariable, value.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(web::make_web_display(), nullptr) << value;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("does not name the gateway's socket"), std::string::npos);
  }
  ::unsetenv(proto::kSocketVariable);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
}

}  // namespace
