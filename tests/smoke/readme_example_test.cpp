// The README's kvtool example, run as written from a copy of the layout it
// expects (the repository root with build/bin and sample/ made by make run):
// every command succeeds, and nothing is left beside sample/ and build/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

// The fenced block that follows the line starting with `lead`.
std::string block_after(const std::string &text, const std::string &lead) {
  const std::size_t at = text.find("\n" + lead);
  if (at == std::string::npos) return "";
  const std::size_t open = text.find("```\n", at);
  if (open == std::string::npos) return "";
  const std::size_t close = text.find("\n```", open + 4);
  if (close == std::string::npos) return "";
  return text.substr(open + 4, close - open - 4 + 1);
}

TEST(ReadmeExample, TheSampleExampleRunsAndLeavesTheRepositoryAsItWas) {
  if (!kvtest::on_path("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  const std::string readme = kvtest::read_whole_file(fs::path(KV_TEST_SOURCE_DIR) / "README.md");
  const std::string commands = block_after(readme, "On the sample (`make run` made `sample/`");
  ASSERT_NE(commands.find("kvtool export"), std::string::npos) << "the example is not where it was:\n" << commands;

  char dir_template[] = "/tmp/kv-readme-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const fs::path root = dir_template;
  fs::create_directories(root / "build");
  fs::create_directory_symlink(KV_TEST_BIN_DIR, root / "build" / "bin");
  int status = 0;
  const std::string mksample = kvtest::run(
      std::string(KV_TEST_BIN_DIR) + "/mksample " + kvtest::shell_quoted((root / "sample").string()) + " 2>&1",
      &status);
  ASSERT_EQ(status, 0) << mksample;

  std::ofstream(root / "example.sh") << "set -e\n" << commands;
  const std::string output = kvtest::run(
      "cd " + kvtest::shell_quoted(root.string()) + " && env -u KORVANE_DRIVE_C sh example.sh 2>&1", &status);
  EXPECT_EQ(status, 0) << commands << "\n" << output;
  EXPECT_NE(output.find("32\n"), std::string::npos) << output;  // the customers, loaded and exported

  fs::remove(root / "example.sh");
  std::set<std::string> beside;
  for (const auto &entry : fs::directory_iterator(root)) beside.insert(entry.path().filename().string());
  EXPECT_EQ(beside, (std::set<std::string>{"build", "sample"})) << "the example wrote outside sample/";
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
