// The C that part writes compiles without a single warning under
// gcc -m32 -Wall -Wextra -Werror: the sample's program as --generate writes
// it, and the programs of the golden runs (the sample with a rename and
// declarations, a form of every field type with its movers and converters).
#include "program_build.h"

namespace {

using namespace part_test;

class GeneratedC : public PartTest {
 protected:
  int compile(const std::filesystem::path &source, std::string &output) {
    const std::string include = std::string(KV_TEST_SOURCE_DIR) + "/platform/include";
    return kvtest::run_logged("gcc -m32 -std=gnu99 -fno-strict-aliasing -Wall -Wextra -Werror -fsyntax-only -I " +
                                  kvtest::shell_quoted(include + "/generated") + " -I " +
                                  kvtest::shell_quoted(include) + " " + kvtest::shell_quoted(source.string()),
                              output, host("gcc.log"));
  }
};

TEST_F(GeneratedC, CompilesWithoutWarnings) {
  make_sample();
  std::string output;
  const std::string generate = "KORVANE_DRIVE_C=" + kvtest::shell_quoted(root_.string()) + " " +
                               kvtest::shell_quoted(std::string(KV_TEST_BIN_DIR) + "/part") + " --generate " +
                               kvtest::shell_quoted(host("SHOP.FRM").string());
  ASSERT_EQ(kvtest::run_logged(generate, output, host("part.log")), 0) << output;
  EXPECT_EQ(compile(host("SHOP.c"), output), 0) << output;
  const std::filesystem::path golden = std::filesystem::path(KV_TEST_SOURCE_DIR) / "tests/data/part";
  for (const char *name : {"shop.c", "all.c"}) EXPECT_EQ(compile(golden / name, output), 0) << name << "\n" << output;
}

}  // namespace
