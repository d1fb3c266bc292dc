// Runs kvtool with drive C: mapped to a test's directory and collects its
// output and exit status.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace kvtest {

struct ToolResult {
  int status = -1;
  std::string out;
};

// A shell command line: what it writes on both streams, and its status.
inline ToolResult run_shell(const std::string &line) {
  const std::string command = line + " 2>&1";
  ToolResult result;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> chunk{};
  std::size_t n = 0;
  while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.out.append(chunk.data(), n);
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

inline ToolResult run_kvtool(const std::string &drive_c, const std::string &args) {
  return run_shell("KORVANE_DRIVE_C='" + drive_c + "' '" KV_TEST_BIN_DIR "/kvtool' " + args);
}

// kvtool started in `cwd` with no drive mapped by the environment.
inline ToolResult run_kvtool_unmapped(const std::string &cwd, const std::string &args) {
  return run_shell("cd '" + cwd + "' && env -u KORVANE_DRIVE_C '" KV_TEST_BIN_DIR "/kvtool' " + args);
}

}  // namespace kvtest
