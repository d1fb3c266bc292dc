// Generated programs built with scripts/build-program against the 32-bit
// libraries (built once beside the test build, in ../m32) and run as
// processes of their own on the scripted headless display.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "part_session.h"

namespace part_test {

inline std::string quoted(const std::string &text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Exit status of a shell command; its output (both streams) in `output`.
inline int shell(const std::string &command, std::string &output, const std::filesystem::path &log) {
  const int status = std::system((command + " >" + quoted(log.string()) + " 2>&1").c_str());
  output = read_file(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// scripts/build-program DIR/NAME.c: writes DIR/NAME.
inline int build_program(const std::filesystem::path &source, std::string &output) {
  const std::string command = "KV_M32_BUILD=" + quoted(std::string(KV_TEST_BIN_DIR) + "/../m32") + " " +
                              quoted(std::string(KV_TEST_SOURCE_DIR) + "/scripts/build-program") + " " +
                              quoted(source.string());
  return shell(command, output, source.parent_path() / "build.log");
}

// Runs DIR/NAME with drive C: on DIR and the script; the screens it wrote.
// With `open_files` the program may hold no more open files than that.
inline std::vector<std::string> play(const std::filesystem::path &dir, const std::string &program,
                                     const std::string &script, int open_files = 0) {
  write_file(dir / "script.txt", script);
  const std::string limit = open_files > 0 ? "ulimit -n " + std::to_string(open_files) + " && " : "";
  const std::string command = "cd " + quoted(dir.string()) + " && " + limit +
                              "KORVANE_DRIVE_C=" + quoted(dir.string()) +
                              " KORVANE_HEADLESS_SCRIPT=script.txt KORVANE_HEADLESS_SCREENS=screens.txt" +
                              " timeout 120 ./" + program + " </dev/null";
  std::string output;
  EXPECT_EQ(shell(command, output, dir / "run.log"), 0) << output;
  std::vector<std::string> screens;
  std::istringstream in(read_file(dir / "screens.txt"));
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

inline int count_of(const std::string &text, const std::string &part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace part_test
