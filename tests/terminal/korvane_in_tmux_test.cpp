// The real program in a real terminal: korvane runs in a detached tmux
// session, keys and clicks go in through tmux as a person's would, and the
// screen comes back through capture-pane. Every wait is bounded, and the
// tmux server is killed whatever happens.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "tmux_session.h"

namespace {

using kvtest::on_path;
using kvtest::TmuxKorvane;
using kvtest::TmuxOptions;

// A pane of the given size and terminal type.
TmuxOptions pane(int columns, int rows, const std::string &term) {
  TmuxOptions options;
  options.columns = columns;
  options.rows = rows;
  options.term = term;
  return options;
}

class KorvaneInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
    ASSERT_EQ(access(KV_TEST_BIN_DIR "/korvane", X_OK), 0) << "no " KV_TEST_BIN_DIR "/korvane";
  }

  // F10 enters the action bar and Enter opens File, or Alt+F opens File
  // straight away; Esc twice leaves again.
  static void open_and_leave_file_menu(const TmuxKorvane &tmux, const std::string &keys) {
    tmux.keys(keys);
    ASSERT_TRUE(tmux.wait_for_text("Ctrl+X")) << keys << "\n" << tmux.screen();
    tmux.keys("Escape");
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Ctrl+X") == std::string::npos; })) << tmux.screen();
  }

  static void end_with_ctrl_x(const TmuxKorvane &tmux) {
    tmux.keys("C-x");
    ASSERT_TRUE(tmux.wait_for_text("Really want to end program?")) << tmux.screen();
    tmux.keys("Enter");  // OK is the default button
    ASSERT_TRUE(tmux.wait_for_exit()) << tmux.screen();
    EXPECT_EQ(tmux.exit_status(), 0) << tmux.errors();
  }
};

TEST_F(KorvaneInTmux, TitleBoxMaximiseWelcomeActionBarAndExit) {
  TmuxKorvane tmux(pane(80, 29, "tmux-256color"));
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("Point-and-click at upper-right corner")) << tmux.screen() << tmux.errors();
  EXPECT_NE(tmux.screen().find("Version 1.1"), std::string::npos);

  tmux.keys("M-F10");
  ASSERT_TRUE(tmux.wait_for_text("Welcome to KORVANE for PM")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("Point-and-click File menu"), std::string::npos);

  open_and_leave_file_menu(tmux, "F10 Enter");
  open_and_leave_file_menu(tmux, "M-f");
  end_with_ctrl_x(tmux);
}

// Under an xterm description the mouse reports and the editing keys take
// another road through the terminal library; a click on the maximise button
// must land on it.
TEST_F(KorvaneInTmux, ClickOnMaximiseUnderXterm) {
  TmuxKorvane tmux(pane(100, 32, "xterm-256color"));
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("Point-and-click at upper-right corner")) << tmux.screen() << tmux.errors();

  // The maximise button is the up-pointing triangle at the right end of the
  // window's title bar.
  int row = -1, col = -1;
  const auto lines = tmux.lines();
  for (std::size_t r = 0; r < lines.size() && row < 0; ++r) {
    if (lines[r].find("KORVANE for IBM OS/2 - PM Ver. 1.1") == std::string::npos) continue;
    const std::size_t at = lines[r].rfind("\u25B2");
    if (at == std::string::npos) continue;
    row = static_cast<int>(r);
    col = TmuxKorvane::columns_before(lines[r], at);
  }
  ASSERT_GE(row, 0) << "no maximise button on the title bar:\n" << tmux.screen();
  tmux.click(row, col);
  ASSERT_TRUE(tmux.wait_for_text("Welcome to KORVANE for PM")) << tmux.screen();

  end_with_ctrl_x(tmux);
}

// Every xterm-like description, tmux's own included, gets mouse reporting:
// presses and releases in the SGR encoding while the program runs, and
// nothing once it has ended.
TEST_F(KorvaneInTmux, MouseReportingUnderEveryXtermLikeDescription) {
  for (const char *term : {"tmux-256color", "screen-256color", "xterm-256color"}) {
    SCOPED_TRACE(term);
    TmuxKorvane tmux(pane(80, 29, term));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Point-and-click at upper-right corner")) << tmux.screen() << tmux.errors();
    const std::string modes = "#{mouse_standard_flag}#{mouse_sgr_flag}";
    EXPECT_TRUE(tmux.wait_for([&] { return tmux.pane_format(modes) == "11"; })) << tmux.pane_format(modes);
    end_with_ctrl_x(tmux);
    EXPECT_EQ(tmux.pane_format(modes), "00");
  }
}

// Killed by a signal, the program puts back every mode it set: the keypad
// and cursor keys in their normal modes, no mouse reports, the main screen.
TEST_F(KorvaneInTmux, ASignalPutsEveryTerminalModeBack) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    TmuxKorvane tmux(pane(80, 29, "tmux-256color"));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Point-and-click at upper-right corner")) << tmux.screen() << tmux.errors();
    const std::string modes = "#{keypad_flag}#{keypad_cursor_flag}#{mouse_standard_flag}#{alternate_on}";
    ASSERT_TRUE(tmux.wait_for([&] { return tmux.pane_format(modes) == "1111"; })) << tmux.pane_format(modes);
    const long pid = tmux.program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(static_cast<pid_t>(pid), sig), 0);
    ASSERT_TRUE(tmux.wait_for_exit()) << tmux.screen();
    EXPECT_EQ(tmux.exit_status(), 128 + sig);
    EXPECT_EQ(tmux.pane_format(modes), "0000");
  }
}

// However the program ends, the terminal shows again what it showed before
// the program started: the shell's earlier lines are still there, the
// desktop is gone.
TEST_F(KorvaneInTmux, LeavingPutsBackTheScreenAsItWas) {
  enum class Ending { ctrl_x, sigterm, sighup, crash };
  for (const Ending ending : {Ending::ctrl_x, Ending::sigterm, Ending::sighup, Ending::crash}) {
    SCOPED_TRACE(static_cast<int>(ending));
    TmuxOptions options = pane(80, 29, "tmux-256color");
    options.shell_line = "kv-earlier-line: what the shell showed before";
    options.shell_stays = true;
    TmuxKorvane tmux(options);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Point-and-click at upper-right corner")) << tmux.screen() << tmux.errors();
    EXPECT_EQ(tmux.screen().find("kv-earlier-line"), std::string::npos) << "the desktop has a screen of its own";
    if (ending == Ending::ctrl_x) {
      ASSERT_NO_FATAL_FAILURE(end_with_ctrl_x(tmux));
    } else {
      const long pid = tmux.program_pid();
      ASSERT_GT(pid, 0);
      const int sig = ending == Ending::sigterm ? SIGTERM : ending == Ending::sighup ? SIGHUP : SIGSEGV;
      ASSERT_EQ(kill(static_cast<pid_t>(pid), sig), 0);
      ASSERT_TRUE(tmux.wait_for_exit()) << tmux.screen();
      EXPECT_NE(tmux.exit_status(), 0);
    }
    const auto lines = tmux.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], options.shell_line) << tmux.screen();
    EXPECT_EQ(tmux.screen().find("Point-and-click"), std::string::npos) << tmux.screen();
    EXPECT_EQ(tmux.pane_format("#{alternate_on}"), "0");
  }
}

TEST_F(KorvaneInTmux, RefusesATooSmallTerminal) {
  TmuxKorvane tmux(pane(70, 20, "tmux-256color"));
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.screen();
  EXPECT_NE(tmux.errors().find("at least 80 columns by 29 rows"), std::string::npos) << tmux.errors();
  EXPECT_EQ(tmux.exit_status(), 1) << "a refused terminal ends the program with an error";
}

}  // namespace

// Ctrl+C is Form > Create, a key like any other: the terminal must hand it
// to the program instead of stopping the program with an interrupt.
TEST_F(KorvaneInTmux, CtrlCIsAKeyNotAnInterrupt) {
  TmuxKorvane tmux(pane(80, 29, "tmux-256color"));
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("Point-and-click at upper-right corner")) << tmux.screen() << tmux.errors();
  tmux.keys("M-F10");
  ASSERT_TRUE(tmux.wait_for_text("Welcome to KORVANE for PM")) << tmux.screen();

  tmux.keys("C-c");  // no form file yet: Form > Create says so
  ASSERT_TRUE(tmux.wait_for_text("Form file is not opened.")) << tmux.screen() << tmux.errors();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for([&] { return tmux.screen().find("Form file is not opened.") == std::string::npos; }))
      << tmux.screen();
  end_with_ctrl_x(tmux);
}
