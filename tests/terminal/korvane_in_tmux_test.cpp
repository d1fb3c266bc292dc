// The real program in a real terminal: korvane runs in a detached tmux
// session, keys and clicks go in through tmux as a person's would, and the
// screen comes back through capture-pane. Every wait is bounded, and the
// tmux server is killed whatever happens.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kPatience = 10s;  // the sanitizer build starts slowly

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string dirs = path;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// Runs a shell command and returns what it wrote on standard output.
std::string run(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int rc = pclose(pipe);
  if (status != nullptr) *status = rc;
  return output;
}

// A private tmux server with one session that runs korvane in a fresh
// directory (its drive C:).
class TmuxKorvane {
 public:
  TmuxKorvane(int columns, int rows, const std::string& term) {
    char dir_template[] = "/tmp/kv-tmux-XXXXXX";
    if (mkdtemp(dir_template) == nullptr) return;
    dir_ = dir_template;
    socket_ = "kvtest-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    // No status line, so the pane has the whole window; the pane stays
    // after the program ends so that its exit status can be read.
    const std::string config = dir_ + "/tmux.conf";
    std::ofstream(config) << "set -g status off\nset -g remain-on-exit on\n";
    // The shell writes the program's exit status to a file: tmux does not
    // always record the status of a dead pane.
    const std::string program = "cd " + shell_quoted(dir_) + " && env TERM=" + term + " " +
                                shell_quoted(std::string(KV_TEST_BIN_DIR) + "/korvane") + " 2>" +
                                shell_quoted(dir_ + "/stderr.txt") + "; echo $? > " +
                                shell_quoted(dir_ + "/status.txt");
    int status = 0;
    run(tmux() + " -f " + shell_quoted(config) + " new-session -d -s kv -x " + std::to_string(columns) +
            " -y " + std::to_string(rows) + " " + shell_quoted(program) + " 2>&1",
        &status);
    started_ = status == 0;
  }

  ~TmuxKorvane() {
    if (!socket_.empty()) run(tmux() + " kill-server >/dev/null 2>&1");
    if (!dir_.empty()) {
      std::error_code ignored;
      fs::remove_all(dir_, ignored);
    }
  }

  TmuxKorvane(const TmuxKorvane&) = delete;
  TmuxKorvane& operator=(const TmuxKorvane&) = delete;

  bool started() const { return started_; }

  std::string screen() const { return run(tmux() + " capture-pane -p -t kv 2>/dev/null"); }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    const std::string text = screen();
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return out;
  }

  // Keys by tmux's names ("M-F10", "C-x", "Enter"). After Escape the
  // terminal library waits a moment for the rest of a sequence; a key sent
  // within that time would read as Alt with that key, so the next one waits.
  void keys(const std::string& names) const {
    run(tmux() + " send-keys -t kv " + names);
    if (names == "Escape") std::this_thread::sleep_for(200ms);
  }
  // Raw bytes into the program's input, as hex pairs.
  void bytes(const std::string& hex) const { run(tmux() + " send-keys -t kv -H " + hex); }

  // A left-button press and release at a pane cell, as an xterm sends it.
  void click(int row, int col) const {
    const std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
    std::string hex;
    for (const std::string& report : {"\x1b[<0;" + at + "M", "\x1b[<0;" + at + "m"}) {
      for (unsigned char c : report) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x ", c);
        hex += pair;
      }
    }
    bytes(hex);
  }

  bool wait_for(const std::function<bool()>& done) const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return done();
  }
  bool wait_for_text(const std::string& text) const {
    return wait_for([&] { return screen().find(text) != std::string::npos; });
  }

  // The exit status once the program has ended; -1 while it runs.
  int exit_status() const {
    std::ifstream in(dir_ + "/status.txt");
    int status = -1;
    if (!(in >> status)) return -1;
    return status;
  }

  std::string errors() const {
    std::ifstream in(dir_ + "/stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string tmux() const { return "env -u TMUX tmux -L " + socket_; }

  std::string dir_;
  std::string socket_;
  bool started_ = false;
};

class KorvaneInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
    ASSERT_EQ(access(KV_TEST_BIN_DIR "/korvane", X_OK), 0) << "no " KV_TEST_BIN_DIR "/korvane";
  }

  // F10 enters the action bar and Enter opens File, or Alt+F opens File
  // straight away; Esc twice leaves again.
  static void open_and_leave_file_menu(const TmuxKorvane& tmux, const std::string& keys) {
    tmux.keys(keys);
    ASSERT_TRUE(tmux.wait_for_text("Ctrl+X")) << keys << "\n" << tmux.screen();
    tmux.keys("Escape");
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Ctrl+X") == std::string::npos; }))
        << tmux.screen();
  }

  static void end_with_ctrl_x(const TmuxKorvane& tmux) {
    tmux.keys("C-x");
    ASSERT_TRUE(tmux.wait_for_text("Really want to end program?")) << tmux.screen();
    tmux.keys("Enter");  // OK is the default button
    ASSERT_TRUE(tmux.wait_for([&] { return tmux.exit_status() >= 0; })) << tmux.screen();
    EXPECT_EQ(tmux.exit_status(), 0) << tmux.errors();
  }
};

TEST_F(KorvaneInTmux, TitleBoxMaximiseWelcomeActionBarAndExit) {
  TmuxKorvane tmux(80, 29, "tmux-256color");
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("Point-and-click at upper-right corner"))
      << tmux.screen() << tmux.errors();
  EXPECT_NE(tmux.screen().find("Version 1.1"), std::string::npos);

  tmux.keys("M-F10");
  ASSERT_TRUE(tmux.wait_for_text("Welcome to KORVANE for PM")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("Point-and-click File menu"), std::string::npos);

  open_and_leave_file_menu(tmux, "F10 Enter");
  open_and_leave_file_menu(tmux, "M-f");
  end_with_ctrl_x(tmux);
}

// Under an xterm description the mouse reports and the editing keys take
// another road through the terminal library; a click on the maximise button
// must land on it.
TEST_F(KorvaneInTmux, ClickOnMaximiseUnderXterm) {
  TmuxKorvane tmux(100, 32, "xterm-256color");
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("Point-and-click at upper-right corner"))
      << tmux.screen() << tmux.errors();

  // The maximise button is the up-pointing triangle at the right end of the
  // window's title bar.
  int row = -1, col = -1;
  const auto lines = tmux.lines();
  for (std::size_t r = 0; r < lines.size() && row < 0; ++r) {
    if (lines[r].find("KORVANE for IBM OS/2 - PM Ver. 1.1") == std::string::npos) continue;
    const std::size_t at = lines[r].rfind("\u25B2");
    if (at == std::string::npos) continue;
    row = static_cast<int>(r);
    // Columns are counted in characters, not bytes.
    col = 0;
    for (std::size_t i = 0; i < at; ++i) col += (static_cast<unsigned char>(lines[r][i]) & 0xC0) != 0x80;
  }
  ASSERT_GE(row, 0) << "no maximise button on the title bar:\n" << tmux.screen();
  tmux.click(row, col);
  ASSERT_TRUE(tmux.wait_for_text("Welcome to KORVANE for PM")) << tmux.screen();

  end_with_ctrl_x(tmux);
}

TEST_F(KorvaneInTmux, RefusesATooSmallTerminal) {
  TmuxKorvane tmux(70, 20, "tmux-256color");
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for([&] { return tmux.exit_status() >= 0; })) << tmux.screen();
  EXPECT_NE(tmux.errors().find("at least 80 columns by 29 rows"), std::string::npos) << tmux.errors();
  EXPECT_EQ(tmux.exit_status(), 1) << "a refused terminal ends the program with an error";
}

}  // namespace
