// Generated programs built with scripts/build-program against the 32-bit
// libraries (built once beside the test build, in ../m32) and run as
// processes of their own: on the scripted headless display, or in tmux.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace kvtest {

// Exit status of a shell command; its output (both streams) in `output`,
// kept in `log`.
inline int run_logged(const std::string &command, std::string &output, const fs::path &log) {
  const int status = std::system((command + " >" + shell_quoted(log.string()) + " 2>&1").c_str());
  output = read_whole_file(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// scripts/build-program DIR/NAME.c: writes DIR/NAME, its log DIR/build.log.
inline int build_program(const fs::path &source, std::string &output) {
  const std::string command = "KV_M32_BUILD=" + shell_quoted(std::string(KV_TEST_BIN_DIR) + "/../m32") + " " +
                              shell_quoted(std::string(KV_TEST_SOURCE_DIR) + "/scripts/build-program") + " " +
                              shell_quoted(source.string());
  return run_logged(command, output, source.parent_path() / "build.log");
}

// Runs DIR/PROGRAM with drive C: on DIR and the script; the screens it
// wrote, one string of 29 lines each. With `open_files` the program may
// hold no more open files than that.
inline std::vector<std::string> play_program(const fs::path &dir, const std::string &program, const std::string &script,
                                             int timeout_seconds, int open_files = 0) {
  std::ofstream(dir / "script.txt", std::ios::binary) << script;
  const std::string limit = open_files > 0 ? "ulimit -n " + std::to_string(open_files) + " && " : "";
  const std::string command = "cd " + shell_quoted(dir.string()) + " && " + limit +
                              "KORVANE_DRIVE_C=" + shell_quoted(dir.string()) +
                              " KORVANE_HEADLESS_SCRIPT=script.txt KORVANE_HEADLESS_SCREENS=screens.txt" + " timeout " +
                              std::to_string(timeout_seconds) + " ./" + program + " </dev/null";
  std::string output;
  EXPECT_EQ(run_logged(command, output, dir / "run.log"), 0) << output;
  std::vector<std::string> screens;
  std::istringstream in(read_whole_file(dir / "screens.txt"));
  std::string screen;
  for (std::string line; std::getline(in, line);) {
    if (line == "-- screen") {
      screens.push_back(screen);
      screen.clear();
    } else {
      screen += line + "\n";
    }
  }
  return screens;
}

// A generated program run in tmux in DIR, drive C: on DIR.
inline TmuxOptions generated_program_in(const fs::path &dir, const fs::path &program) {
  TmuxOptions options;
  options.program = program;
  options.working_directory = dir;
  options.environment = {{"KORVANE_DRIVE_C", dir.string()}};
  return options;
}

// Past the start-up screen (Alt+F10), then F1, the key typed into the entry
// box whose first line is `select`, and the left button.
inline void look_up_in_tmux(TmuxKorvane &tmux, const std::string &select, const std::string &key) {
  ASSERT_TRUE(tmux.wait_for_text("Point-and-click at upper-right corner")) << tmux.screen() << tmux.errors();
  tmux.keys("M-F10");
  ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Point-and-click") == std::string::npos; }))
      << tmux.screen();
  tmux.keys("F1");
  ASSERT_TRUE(tmux.wait_for_text(select)) << tmux.screen();
  tmux.type(key);
  ASSERT_TRUE(tmux.wait_for_text("FROM  " + key)) << tmux.screen();
  tmux.click(7, 18);
}

}  // namespace kvtest
