// `make` and `make run` build only the programs they run; the test programs
// belong to `make test` and its own build. Read from `make -n`, which prints
// the commands without running any.
#include <gtest/gtest.h>
#include <stdio.h>

#include <set>
#include <sstream>
#include <string>

namespace {

std::string dry_run(const std::string &goal) {
  const std::string command = "make -n -C '" KV_TEST_SOURCE_DIR "' " + goal + " 2>&1";
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The targets of every `cmake --build` line; "(all)" for a line without.
std::set<std::string> built_targets(const std::string &commands) {
  std::set<std::string> targets;
  std::istringstream lines(commands);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("cmake --build") == std::string::npos) continue;
    const auto at = line.find("--target ");
    if (at == std::string::npos) {
      targets.insert("(all)");
      continue;
    }
    std::istringstream words(line.substr(at + 9));
    for (std::string word; words >> word && word.rfind("-", 0) != 0;) targets.insert(word);
  }
  return targets;
}

TEST(MakeRun, BuildsOnlyKorvanePartKvtoolAndMksample) {
  const std::set<std::string> programs{"korvane_exe", "part_exe", "kvtool", "mksample"};
  for (const char *goal : {"run", "run-part", "build"}) {
    SCOPED_TRACE(goal);
    const std::string commands = dry_run(goal);
    EXPECT_EQ(built_targets(commands), programs) << commands;
  }
}

}  // namespace
