// A fresh copy of the sample of `make run` (made by mksample) in a directory
// of the test's own, and korvane started on it in tmux with that directory as
// drive C:.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tmux_session.h"

namespace session_test {

using kvtest::on_path;
using kvtest::run;
using kvtest::shell_quoted;
using kvtest::TmuxKorvane;
using kvtest::TmuxOptions;
namespace fs = std::filesystem;

class SampleSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
    ASSERT_EQ(access(KV_TEST_BIN_DIR "/korvane", X_OK), 0) << "no " KV_TEST_BIN_DIR "/korvane";
    char dir_template[] = "/tmp/kv-session-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
    int status = 0;
    const std::string out =
        run(std::string(KV_TEST_BIN_DIR) + "/mksample " + shell_quoted(dir_.string()) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
  }
  void TearDown() override {
    tmux_.reset();  // kills the tmux server before the directory goes
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  // korvane in a pane of 80 by 29 cells, in the sample's directory.
  TmuxKorvane &start() {
    TmuxOptions options;
    options.environment = {{"KORVANE_DRIVE_C", dir_.string()}};
    options.working_directory = dir_;
    tmux_ = std::make_unique<TmuxKorvane>(options);
    return *tmux_;
  }
  const fs::path &dir() const { return dir_; }

 private:
  fs::path dir_;
  std::unique_ptr<TmuxKorvane> tmux_;
};

}  // namespace session_test
