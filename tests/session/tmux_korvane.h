// The real program in a real terminal: build/bin/korvane runs in a detached
// tmux session of a private tmux server, with drive C: on a directory of the
// test's own; keys and clicks go in through tmux as a person's would and the
// screen comes back through capture-pane. Every wait is bounded, and the
// server is killed whatever happens (the same approach as the terminal
// tests).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace session_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline constexpr auto kPatience = 15s;  // the sanitizer build starts slowly

inline bool on_path(const std::string &program) {
  const char *path = std::getenv("PATH");
  if (path == nullptr) return false;
  const std::string dirs = path;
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

inline std::string shell_quoted(const std::string &text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// Runs a shell command and returns what it wrote on standard output.
inline std::string run(const std::string &command, int *status = nullptr) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int rc = pclose(pipe);
  if (status != nullptr) *status = rc;
  return output;
}

class TmuxKorvane {
 public:
  // Starts korvane with drive C: on `drive_c` in a pane of 80 by 29 cells.
  explicit TmuxKorvane(const fs::path &drive_c) : dir_(drive_c) {
    socket_ = "kvsession-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    const std::string config = (dir_ / "tmux.conf").string();
    std::ofstream(config) << "set -g status off\nset -g remain-on-exit on\n";
    const std::string program = "cd " + shell_quoted(dir_.string()) + " && exec env TERM=tmux-256color KORVANE_DRIVE_C=" +
                                shell_quoted(dir_.string()) + " " +
                                shell_quoted(std::string(KV_TEST_BIN_DIR) + "/korvane") + " 2>" +
                                shell_quoted((dir_ / "stderr.txt").string());
    int status = 0;
    run(tmux() + " -f " + shell_quoted(config) + " new-session -d -s kv -x 80 -y 29 " + shell_quoted(program) +
            " 2>&1",
        &status);
    started_ = status == 0;
  }
  ~TmuxKorvane() { run(tmux() + " kill-server >/dev/null 2>&1"); }
  TmuxKorvane(const TmuxKorvane &) = delete;
  TmuxKorvane &operator=(const TmuxKorvane &) = delete;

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

  // Keys by tmux's names ("M-F10", "C-o", "Enter"); after Escape the next
  // key waits, or the terminal library would read Alt with it.
  void keys(const std::string &names) const {
    run(tmux() + " send-keys -t kv " + names);
    if (names == "Escape") std::this_thread::sleep_for(200ms);
  }
  // Text typed character by character.
  void type(const std::string &text) const { run(tmux() + " send-keys -t kv -l " + shell_quoted(text)); }

  // A left-button press and release at a pane cell, as an xterm reports it.
  void click(int row, int col) const {
    const std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
    std::string hex;
    for (const std::string &report : {"\x1b[<0;" + at + "M", "\x1b[<0;" + at + "m"}) {
      for (unsigned char c : report) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x ", c);
        hex += pair;
      }
    }
    run(tmux() + " send-keys -t kv -H " + hex);
  }

  bool wait_for(const std::function<bool()> &done) const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return done();
  }
  bool wait_for_text(const std::string &text) const {
    return wait_for([&] { return screen().find(text) != std::string::npos; });
  }

  // Where `text` is on the pane (row, column counted in characters); row -1
  // when it is not there.
  std::pair<int, int> find(const std::string &text) const {
    const auto all = lines();
    for (std::size_t r = 0; r < all.size(); ++r) {
      const std::size_t at = all[r].find(text);
      if (at == std::string::npos) continue;
      int col = 0;
      for (std::size_t i = 0; i < at; ++i) col += (static_cast<unsigned char>(all[r][i]) & 0xC0) != 0x80;
      return {static_cast<int>(r), col};
    }
    return {-1, -1};
  }

  // The exit status once the program has ended; -1 while it runs.
  int exit_status() const {
    const std::string dead = run(tmux() + " display-message -p -t kv '#{pane_dead} #{pane_dead_status}' 2>/dev/null");
    if (dead.rfind("1 ", 0) != 0) return -1;
    return std::atoi(dead.c_str() + 2);
  }
  std::string errors() const {
    std::ifstream in(dir_ / "stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string tmux() const { return "env -u TMUX tmux -L " + socket_; }

  fs::path dir_;
  std::string socket_;
  bool started_ = false;
};

// A fresh sample made by mksample in a directory of the test's own.
class SampleSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
    ASSERT_EQ(access(KV_TEST_BIN_DIR "/korvane", X_OK), 0) << "no " KV_TEST_BIN_DIR "/korvane";
    char dir_template[] = "/tmp/kv-session-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
    int status = 0;
    const std::string out = run(std::string(KV_TEST_BIN_DIR) + "/mksample " + shell_quoted(dir_.string()) + " 2>&1",
                                &status);
    ASSERT_EQ(status, 0) << out;
  }
  void TearDown() override {
    tmux_.reset();  // kills the tmux server before the directory goes
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  TmuxKorvane &start() {
    tmux_ = std::make_unique<TmuxKorvane>(dir_);
    return *tmux_;
  }
  const fs::path &dir() const { return dir_; }

 private:
  fs::path dir_;
  std::unique_ptr<TmuxKorvane> tmux_;
};

}  // namespace session_test
