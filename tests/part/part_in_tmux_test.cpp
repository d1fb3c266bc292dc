// build/bin/part in a real terminal under tmux, on the sample shop: the
// splash, the grid once maximised, a table and SHOP.FRM opened through the
// Path/File dialog, and the customer form's members in the Headers dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tmux_session.h"

namespace {

using kvtest::on_path;
using kvtest::TmuxKorvane;
using kvtest::TmuxOptions;

TEST(PartInTmux, OpensTheSampleAndListsTheCustomerMembers) {
  if (!on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
  ASSERT_EQ(access(KV_TEST_BIN_DIR "/part", X_OK), 0) << "no " KV_TEST_BIN_DIR "/part";
  char dir_template[] = "/tmp/kv-part-sample-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string sample = dir_template;
  ASSERT_EQ(std::system(("'" KV_TEST_BIN_DIR "/mksample' '" + sample + "' >/dev/null").c_str()), 0);

  TmuxOptions options;
  options.program = "part";
  options.working_directory = sample;
  {
    TmuxKorvane tmux(options);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Project for KORVANE")) << tmux.screen() << tmux.errors();
    EXPECT_NE(tmux.screen().find("Version 1.0"), std::string::npos);

    tmux.keys("M-F10");
    ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Project for KORVANE") == std::string::npos; }))
        << tmux.screen();

    tmux.keys("M-o");
    ASSERT_TRUE(tmux.wait_for_text("Path/File :")) << tmux.screen();
    tmux.type("c:\\WORK.TBL");
    tmux.keys("Enter");  // Open: the table does not exist yet
    ASSERT_TRUE(tmux.wait_for_text("Create now ?")) << tmux.screen();
    tmux.keys("y");
    ASSERT_TRUE(tmux.wait_for_text("Open Forms file now.")) << tmux.screen();
    tmux.keys("Enter");

    tmux.keys("M-o");
    ASSERT_TRUE(tmux.wait_for_text("Path/File :")) << tmux.screen();
    tmux.type("c:\\SHOP.FRM");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Continue")) << tmux.screen();
    tmux.keys("Tab");  // from Member # to the variable name,
    tmux.keys("Tab");  // the types,
    tmux.keys("Tab");  // and on to Continue
    tmux.keys("Space");
    ASSERT_TRUE(tmux.wait_for_text("} customer;")) << tmux.screen();
    EXPECT_NE(tmux.screen().find("char customer[6];"), std::string::npos) << tmux.screen();
  }
  std::error_code ignored;
  std::filesystem::remove_all(sample, ignored);
}

}  // namespace
