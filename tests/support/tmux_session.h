// The real program in a real terminal: build/bin/korvane runs in a detached
// session of a private tmux server; keys and clicks go in through tmux as a
// person's would and the screen comes back through capture-pane.
//
// Every wait is bounded (and so is every tmux command), and the server is
// killed whatever happens. The exit status comes from a file the shell writes
// once the program has ended: tmux sometimes marks a pane dead under load
// without recording its status, so #{pane_dead_status} cannot be trusted.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kvtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

// Runs a shell command and returns what it wrote on standard output; the
// wait status goes to `status` when given.
inline std::string run(const std::string &command, int *status = nullptr) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return output;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int rc = pclose(pipe);
  if (status != nullptr) *status = rc;
  return output;
}

inline std::string read_whole_file(const fs::path &file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TmuxOptions {
  int columns = 80;
  int rows = 29;
  std::string term = "tmux-256color";
  // Set for the program only, e.g. {"KORVANE_DRIVE_C", "/tmp/..."}.
  std::vector<std::pair<std::string, std::string>> environment;
  // Where the program starts; empty for the session's own fresh directory.
  fs::path working_directory;
  // The program to run: a name of build/bin ("part"), or a path; empty
  // for korvane.
  fs::path program;
  // A line the shell writes on the terminal before it starts the program.
  std::string shell_line;
  // The shell stays once the program has ended, so that the pane shows what
  // the program left on it (a dead pane gets tmux's "Pane is dead" line,
  // which scrolls it).
  bool shell_stays = false;
  // How long a wait lasts before it gives up. The sanitizer build on two
  // cores with the whole suite beside it answers within a quarter second;
  // the rest is room for a slower machine.
  std::chrono::milliseconds patience = 30s;
};

// One tmux server (on a socket in a directory of its own) with one session
// that runs korvane. The directory also holds the tmux configuration, the
// program's standard error and its exit status.
class TmuxKorvane {
 public:
  explicit TmuxKorvane(const TmuxOptions &options = {}) : patience_(options.patience) {
    char dir_template[] = "/tmp/kv-tmux-XXXXXX";
    if (mkdtemp(dir_template) == nullptr) return;
    dir_ = dir_template;
    const fs::path cwd = options.working_directory.empty() ? dir_ : options.working_directory;

    // No status line, so the pane has the whole window; the pane stays after
    // the program ends so that its last screen can still be captured; a
    // plain shell runs the command whatever the user's shell is.
    const fs::path config = dir_ / "tmux.conf";
    std::ofstream(config) << "set -g status off\nset -g remain-on-exit on\nset -g default-shell /bin/sh\n";

    std::string program = "cd " + shell_quoted(cwd.string()) + " && env TERM=" + shell_quoted(options.term);
    for (const auto &[name, value] : options.environment) program += " " + shell_quoted(name + "=" + value);
    // No exec: the shell outlives the program to write its status, through a
    // rename so that a reader never sees a half-written file.
    const std::string status_file = (dir_ / "status.txt").string();
    const fs::path executable = options.program.empty()             ? fs::path(KV_TEST_BIN_DIR) / "korvane"
                                : options.program.has_parent_path() ? options.program
                                                                    : fs::path(KV_TEST_BIN_DIR) / options.program;
    if (!options.shell_line.empty()) program = "printf '%s\\n' " + shell_quoted(options.shell_line) + "; " + program;
    program += " " + shell_quoted(executable.string()) + " 2>" + shell_quoted((dir_ / "stderr.txt").string()) +
               "; echo $? > " + shell_quoted(status_file + ".new") + " && mv " + shell_quoted(status_file + ".new") +
               " " + shell_quoted(status_file);
    if (options.shell_stays) program += "; exec sleep 3600";

    // Should this process die before the destructor runs (a crash, or the
    // test runner's time limit), a watcher in the background ends the server
    // and the program with it; it starts first, as a server being started
    // would outlive this process too. Otherwise it finds the server gone.
    run("( while kill -0 " + std::to_string(getpid()) + " 2>/dev/null; do sleep 1; done; " + tmux() +
        " kill-server; sleep 1; " + tmux() + " kill-server ) </dev/null >/dev/null 2>&1 &");

    int status = 0;
    run(tmux() + " -f " + shell_quoted(config.string()) + " new-session -d -s kv -x " +
            std::to_string(options.columns) + " -y " + std::to_string(options.rows) + " " + shell_quoted(program) +
            " 2>&1",
        &status);
    started_ = status == 0;
  }

  ~TmuxKorvane() {
    if (dir_.empty()) return;
    run(tmux() + " kill-server >/dev/null 2>&1");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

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

  // Where `text` is on the pane (row, column counted in characters, not
  // bytes); {-1, -1} when it is not there.
  std::pair<int, int> find(const std::string &text) const {
    const auto all = lines();
    for (std::size_t r = 0; r < all.size(); ++r) {
      const std::size_t at = all[r].find(text);
      if (at == std::string::npos) continue;
      return {static_cast<int>(r), columns_before(all[r], at)};
    }
    return {-1, -1};
  }
  // The column of the character that starts at byte `at` of a pane line.
  static int columns_before(const std::string &line, std::size_t at) {
    int col = 0;
    for (std::size_t i = 0; i < at && i < line.size(); ++i) col += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    return col;
  }

  // Keys by tmux's names ("M-F10", "C-x", "Enter"), separated by blanks. A
  // lone ESC byte leaves the terminal library waiting for the rest of a
  // sequence, and a key close behind it would read as Alt with that key; so
  // Escape goes in as "CSI 27 u", which is complete the moment it arrives.
  void keys(const std::string &names) const {
    std::string pending;
    const auto send_pending = [&] {
      if (!pending.empty()) run(tmux() + " send-keys -t kv" + pending + " 2>/dev/null");
      pending.clear();
    };
    std::size_t start = 0;
    while (start < names.size()) {
      std::size_t end = names.find(' ', start);
      if (end == std::string::npos) end = names.size();
      const std::string name = names.substr(start, end - start);
      start = end + 1;
      if (name.empty()) continue;
      if (name == "Escape") {
        send_pending();
        bytes(kEscapeBytes);
      } else {
        pending += " " + name;
      }
    }
    send_pending();
  }
  // Text typed character by character.
  void type(const std::string &text) const {
    run(tmux() + " send-keys -t kv -l " + shell_quoted(text) + " 2>/dev/null");
  }
  // Escape as a terminal with unambiguous key reports sends it: CSI 27 u.
  static constexpr const char *kEscapeBytes = "1b 5b 32 37 75";

  // Raw bytes into the program's input, as hex pairs ("1b 5b 41").
  void bytes(const std::string &hex) const { run(tmux() + " send-keys -t kv -H " + hex + " 2>/dev/null"); }

  // A button press and release at a pane cell, as an xterm reports it
  // (button 0 left, 1 middle, 2 right).
  void click(int row, int col, int button = 0) const {
    const std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
    const std::string b = std::to_string(button);
    std::string hex;
    for (const std::string &report : {"\x1b[<" + b + ";" + at + "M", "\x1b[<" + b + ";" + at + "m"}) {
      for (unsigned char c : report) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x ", c);
        hex += pair;
      }
    }
    bytes(hex);
  }

  bool wait_for(const std::function<bool()> &done) const {
    const auto deadline = std::chrono::steady_clock::now() + patience_;
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return done();
  }
  bool wait_for_text(const std::string &text) const {
    return wait_for([&] { return screen().find(text) != std::string::npos; });
  }
  bool wait_for_exit() const {
    return wait_for([&] { return exit_status() >= 0; });
  }

  // The exit status once the program has ended; -1 while it runs.
  int exit_status() const {
    std::ifstream in(dir_ / "status.txt");
    int status = -1;
    if (!(in >> status)) return -1;
    return status;
  }

  // A tmux format evaluated for the pane now, e.g. "#{mouse_sgr_flag}" (the
  // modes the program has set in its terminal).
  std::string pane_format(const std::string &format) const {
    std::string out = run(tmux() + " display-message -p -t kv " + shell_quoted(format) + " 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  // The program's process id (the child of the pane's shell), or -1.
  long program_pid() const {
    const std::string shell = pane_format("#{pane_pid}");
    if (shell.empty()) return -1;
    const std::string child = run("pgrep -P " + shell_quoted(shell) + " 2>/dev/null");
    return child.empty() ? -1 : std::atol(child.c_str());
  }

  // What the program wrote on standard error so far.
  std::string errors() const { return read_whole_file(dir_ / "stderr.txt"); }

 private:
  // Every tmux command is bounded: a server that stops answering fails the
  // test instead of hanging it.
  std::string tmux() const { return "env -u TMUX timeout 10 tmux -S " + shell_quoted((dir_ / "tmux.socket").string()); }

  std::chrono::milliseconds patience_;
  fs::path dir_;
  bool started_ = false;
};

}  // namespace kvtest
