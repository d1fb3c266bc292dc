// A program in the form part generates (tests/data/generated/hello_program.c)
// built with scripts/build-program for the 32-bit ABI and run as a process of
// its own on the scripted headless display, over the sample shop that the
// 64-bit library wrote: its F1 entry box, a customer number and the left
// mouse button find the customer's record.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <korvane/operation_lock.h>
#include <os2dos.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "generated_program.h"

namespace {

namespace fs = std::filesystem;

class GeneratedProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kvgen-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string mksample = std::string(KV_TEST_BIN_DIR) + "/mksample " + kvtest::shell_quoted(dir_.string());
    std::string output;
    ASSERT_EQ(kvtest::run_logged(mksample, output, dir_ / "mksample.log"), 0) << output;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // scripts/build-program on `source` copied into the sample's folder.
  int build(const fs::path &source, std::string &output) {
    if (source.parent_path() != dir_)
      fs::copy_file(source, dir_ / source.filename(), fs::copy_options::overwrite_existing);
    return kvtest::build_program(dir_ / source.filename(), output);
  }

  // Runs the program in the sample's folder with the script; its screens.
  std::vector<std::string> play(const std::string &program, const std::string &script) {
    return kvtest::play_program(dir_, program, script, 60);
  }

  // The index's shared state says a change is under way (version odd), so
  // a look-up cannot read it without the lock.
  void mark_change_under_way(const std::string &index) const {
    const auto size = static_cast<std::uint32_t>(fs::file_size(dir_ / index));
    unsigned char words[16] = {'K', 'V', 'S', '1', 1, 0, 0, 0};
    for (int k = 0; k < 4; ++k) words[8 + k] = static_cast<unsigned char>(size >> (8 * k));
    std::ofstream(dir_ / (index + ".SHM"), std::ios::binary).write(reinterpret_cast<const char *>(words), 16);
  }

  fs::path dir_;
};

const fs::path kHello = fs::path(KV_TEST_SOURCE_DIR) / "tests/data/generated/hello_program.c";

TEST_F(GeneratedProgramTest, FindsTheCustomersTheSampleHolds) {
  std::string output;
  ASSERT_EQ(build(kHello, output), 0) << output;
  EXPECT_EQ(output.find("warning"), std::string::npos) << output;
  ASSERT_TRUE(fs::exists(dir_ / "hello_program"));

  struct Case {
    const char *number, *name, *record;
  };
  for (const Case &c : {Case{"1002", "Baker Bros", "Record 1 of 32"}, Case{"1001", "Abbott Hardware", "Record 0 of 32"},
                        Case{"1032", "Evans Florist", "Record 31 of 32"}}) {
    SCOPED_TRACE(c.number);
    const auto screens =
        play("hello_program", std::string("screen\nkey F10 alt\nscreen\nkey F1\ntype ") + c.number + "\nclick 7 18\n");
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_NE(screens[0].find("Point-and-click at upper-right corner"), std::string::npos) << screens[0];
    EXPECT_EQ(screens[1].find("Point-and-click"), std::string::npos) << screens[1];
    EXPECT_NE(screens[2].find(std::string("Name........: ") + c.name), std::string::npos) << screens[2];
    EXPECT_NE(screens[2].find(c.record), std::string::npos) << screens[2];
  }
}

TEST_F(GeneratedProgramTest, ShowsTheEntryBoxAndReportsAnUnknownKey) {
  std::string output;
  ASSERT_EQ(build(kHello, output), 0) << output;
  const auto screens = play("hello_program", "key F10 alt\nkey F1\ntype 9999\nscreen\nclick 7 18\n");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(screens[0].find("SELECT  customer_number"), std::string::npos) << screens[0];
  EXPECT_NE(screens[0].find("FROM  9999"), std::string::npos) << screens[0];
  EXPECT_NE(screens[0].find("Click left mouse button 1"), std::string::npos) << screens[0];
  EXPECT_NE(screens[1].find("Key record could not be found."), std::string::npos) << screens[1];
}

TEST_F(GeneratedProgramTest, RunsInATerminal) {
  if (!kvtest::on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
  std::string output;
  ASSERT_EQ(build(kHello, output), 0) << output;
  kvtest::TmuxKorvane tmux(kvtest::generated_program_in(dir_, dir_ / "hello_program"));
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(kvtest::look_up_in_tmux(tmux, "SELECT  customer_number", "1002"));
  EXPECT_TRUE(tmux.wait_for_text("Name........: Baker Bros")) << tmux.screen() << tmux.errors();
}

// A 32-bit program addresses 2 GB: a larger file (here a sparse one) is
// refused when it is opened, with a code of its own, and the program reports
// the failure instead of reading what lies in the first 2 GB.
TEST_F(GeneratedProgramTest, AFileBeyondTwoGigabytesIsRefused) {
  std::string output;
  ASSERT_EQ(build(fs::path(KV_TEST_SOURCE_DIR) / "tests/data/generated/open_large.c", output), 0) << output;
  ASSERT_EQ(build(kHello, output), 0) << output;
  fs::copy_file(dir_ / "CUSTOMER.DBF", dir_ / "BIG.DBF");
  fs::resize_file(dir_ / "BIG.DBF", 3ULL << 30);
  const std::string open_both = "cd " + kvtest::shell_quoted(dir_.string()) +
                                " && KORVANE_DRIVE_C=" + kvtest::shell_quoted(dir_.string()) +
                                " ./open_large BIG.DBF CUSTOMER.DBF";
  ASSERT_EQ(kvtest::run_logged(open_both, output, dir_ / "open.log"), 0) << output;
  EXPECT_NE(output.find("BIG.DBF open " + std::to_string(ERROR_FILE_TOO_LARGE) + "\n"), std::string::npos) << output;
  EXPECT_NE(output.find("CUSTOMER.DBF open 0 end 0"), std::string::npos) << output;

  fs::resize_file(dir_ / "CUSTNO.IDX", (2ULL << 30) + 4096);
  const auto screens = play("hello_program", "key F10 alt\nkey F1\ntype 1002\nscreen\nclick 7 18\n");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(screens[1].find("Disk I/O error."), std::string::npos) << screens[1];
  EXPECT_EQ(screens[1].find("Baker Bros"), std::string::npos) << screens[1];
}

// The operation lock of a 64-bit program (one range from 0x7FFFFFF0 on)
// against the 32-bit program's lock byte: a writer keeps its search out (the
// look-up's lock times out and it reports the failure), a search lets it in.
// The index's shared state says a change is under way, as a writer's does,
// so the look-up cannot read without the lock.
TEST_F(GeneratedProgramTest, ASixtyFourBitWriterKeepsItsSearchOut) {
  std::string output;
  ASSERT_EQ(build(kHello, output), 0) << output;
  const int fd = ::open((dir_ / "CUSTNO.IDX").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  const auto hold = [&](short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = KV_OPERATION_LOCK_OFFSET;
    fl.l_len = KV_OPERATION_LOCK_BYTES;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
  };
  const std::string look_up = "key F10 alt\nkey F1\ntype 1002\nscreen\nclick 7 18\n";
  struct Case {
    const char *what;
    short held;
    const char *shown;
  };
  for (const Case &c : {Case{"writer", F_WRLCK, "Disk I/O error."}, Case{"search", F_RDLCK, "Baker Bros"}}) {
    SCOPED_TRACE(c.what);
    mark_change_under_way("CUSTNO.IDX");
    ASSERT_TRUE(hold(c.held));
    const auto screens = play("hello_program", look_up);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(screens[1].find(c.shown), std::string::npos) << screens[1];
    ASSERT_TRUE(hold(F_UNLCK));
  }
  ::close(fd);
}

// A window procedure that draws and then sleeps inside the same message:
// what it drew is on the terminal while it still sleeps (for ten minutes),
// not only once the procedure returns.
TEST_F(GeneratedProgramTest, WhatIsDrawnBeforeASleepIsShownDuringIt) {
  if (!kvtest::on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
  std::string output;
  ASSERT_EQ(build(fs::path(KV_TEST_SOURCE_DIR) / "tests/data/generated/draw_then_sleep.c", output), 0) << output;
  kvtest::TmuxKorvane tmux(kvtest::generated_program_in(dir_, dir_ / "draw_then_sleep"));
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("Sleeper")) << tmux.screen() << tmux.errors();
  tmux.type("s");
  EXPECT_TRUE(tmux.wait_for_text("Drawn before the sleep")) << tmux.screen() << tmux.errors();
  EXPECT_EQ(tmux.exit_status(), -1) << "the program still sleeps";
}

// A look-up whose lock another program holds waits for it: the form it
// loaded before the wait is on the terminal during the wait, before the
// wait ends in its error box.
TEST_F(GeneratedProgramTest, WhatIsDrawnBeforeALockWaitIsShownDuringIt) {
  if (!kvtest::on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
  std::string output;
  ASSERT_EQ(build(kHello, output), 0) << output;
  const int fd = ::open((dir_ / "CUSTNO.IDX").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = KV_OPERATION_LOCK_OFFSET;
  fl.l_len = KV_OPERATION_LOCK_BYTES;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
  mark_change_under_way("CUSTNO.IDX");
  kvtest::TmuxKorvane tmux(kvtest::generated_program_in(dir_, dir_ / "hello_program"));
  ASSERT_TRUE(tmux.started());
  ASSERT_NO_FATAL_FAILURE(kvtest::look_up_in_tmux(tmux, "SELECT  customer_number", "1002"));
  bool form_during_wait = false;
  EXPECT_TRUE(tmux.wait_for([&] {
    const std::string screen = tmux.screen();
    if (screen.find("Disk I/O error.") != std::string::npos) return true;
    if (screen.find("Name........:") != std::string::npos) form_during_wait = true;
    return false;
  })) << tmux.screen();
  EXPECT_TRUE(form_during_wait) << "the form was not on the terminal before the wait ended";
  ::close(fd);
}

TEST_F(GeneratedProgramTest, ABrokenProgramIsNotBuilt) {
  std::ofstream(dir_ / "broken.c") << "#include <os2.h>\nint main(void) { return undeclared_name; }\n";
  std::ofstream(dir_ / "broken") << "an old executable";
  std::string output;
  EXPECT_NE(build(dir_ / "broken.c", output), 0);
  EXPECT_NE(output.find("undeclared_name"), std::string::npos) << output;
  EXPECT_NE(output.find("was not built"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(dir_ / "broken"));
}

}  // namespace
