// `cmake --install` into a folder of the test's own: what lands where, the
// options every program answers without opening the screen, the manual
// pages, kvtool's completion, the pkg-config files and that nothing installed
// names the source or the build tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installed_tree.h"
#include "kv_version.h"

namespace install_test {
namespace {

// Runs `cmake --install` once for the whole suite, then looks at the resulting tree from several
// sides: as files in place, programs to run, manual pages to render, a completion to source and
// libraries to compile against. Static members carry the folder and the outcome of the install
// from the suite's setup to the tests, and a failed install stops every test before its body.
// Tests reach the tree through prefix() for file system calls and at() for shell commands. What
// they write themselves goes into further TempDirs, so they don't depend on each other's order.
class InstallTree : public ::testing::Test {
 protected:
  // The folder has to exist before the command is put together, since prefix() dereferences tree_.
  // The outcome is only stored here; SetUp judges it for each test.
  static void SetUpTestSuite() {
    tree_ = new TempDir;
    const Result r =
        sh("cmake --install " + shell_quoted(build_dir().string()) + " --prefix " + shell_quoted(prefix().string()));
    install_status_ = r.status;
    install_output_ = r.output;
  }
  // Deleting the TempDir removes the installed tree from disk, so no test may keep a path into it
  // beyond the suite.
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so a broken install shows its own
  // output instead of a trail of missing files.
  void SetUp() override { ASSERT_EQ(install_status_, 0) << install_output_; }

  static fs::path prefix() { return tree_->path() / "prefix"; }
  // The result is already quoted for the shell: options are appended after it, and it must not be
  // handed to fs functions.
  static std::string at(const std::string &file) { return shell_quoted((prefix() / file).string()); }

  static inline TempDir *tree_ = nullptr;
  // Starts at -1, which sh() also gives for a command that did not exit, so only an install that
  // ran and returned 0 lets the tests go on.
  static inline int install_status_ = -1;
  static inline std::string install_output_;
};

TEST_F(InstallTree, PutsEveryPieceInItsPlace) {
  // A missing file does not end the loop, so one run names all of them.
  for (const char *file : {"bin/korvane",
                           "bin/part",
                           "bin/kvtool",
                           "bin/korvane-build",
                           "bin/korvane-web",
                           "share/korvane/web/index.html",
                           "share/korvane/web/korvane.js",
                           "lib/libkorvane.a",
                           "lib/libkvplatform.a",
                           "lib/i386-linux-gnu/libkorvane.a",
                           "lib/i386-linux-gnu/libkvplatform.a",
                           "lib/pkgconfig/korvane.pc",
                           "lib/pkgconfig/korvane32.pc",
                           "include/korvane/os2.h",
                           "include/korvane/korvane/records.h",
                           "include/korvane/generated/stdio.h",
                           "include/korvane/generated/share.h",
                           "share/korvane/mksample",
                           "share/korvane/SHOP.OOP",
                           "share/man/man1/korvane.1.gz",
                           "share/man/man1/part.1.gz",
                           "share/man/man1/kvtool.1.gz",
                           "share/man/man1/korvane-build.1.gz",
                           "share/bash-completion/completions/kvtool"})
    EXPECT_TRUE(fs::is_regular_file(prefix() / file)) << file;
  // The sample step program is the one mksample writes.
  TempDir sample;
  ASSERT_EQ(sh(at("share/korvane/mksample") + " " + shell_quoted(sample.path().string())).status, 0);
  // cmp exits with 0 only when both files exist and are equal byte for byte.
  EXPECT_EQ(
      sh("cmp " + at("share/korvane/SHOP.OOP") + " " + shell_quoted((sample.path() / "SHOP.OOP").string())).status, 0);
  // Comparing with an empty list, rather than asking for empty(), makes a failure print the
  // offending entries.
  EXPECT_EQ(tree_references(prefix()), std::vector<std::string>{});
}

// --help and --version answer on standard output with exit status 0 before
// any screen is opened (no terminal is there, and no escape sequence comes
// out); an option a program does not know is refused with exit status 2.
TEST_F(InstallTree, EveryProgramAnswersHelpAndVersion) {
  for (const char *program :
       {"bin/korvane", "bin/part", "bin/kvtool", "bin/korvane-build", "bin/korvane-web", "share/korvane/mksample"}) {
    SCOPED_TRACE(program);
    // With TERM unset and sh() giving /dev/null as input, a program that went for the screen would
    // have no terminal to work with.
    const std::string command = "env -u TERM " + at(program);
    const Result help = sh(command + " --help");
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_NE(help.output.find("usage:"), std::string::npos) << help.output;
    // sh() joins both output streams, so an escape character on either one fails.
    EXPECT_EQ(help.output.find('\x1b'), std::string::npos) << help.output;
    const Result version = sh(command + " --version");
    EXPECT_EQ(version.status, 0) << version.output;
    EXPECT_NE(version.output.find(KV_VERSION), std::string::npos) << version.output;
    const Result unknown = sh(command + " --no-such-option");
    EXPECT_EQ(unknown.status, 2) << unknown.output;
    EXPECT_EQ(unknown.output.find('\x1b'), std::string::npos) << unknown.output;
  }
  // The options the programs took before are still theirs.
  EXPECT_EQ(sh(at("bin/part") + " --generate").status, 2);
  // A complete command line whose file does not exist gives 1; the calls around it lack their
  // operand and give 2, as an unknown option does.
  EXPECT_EQ(sh(at("bin/korvane-build") + " no-such-file.c").status, 1);
  EXPECT_EQ(sh(at("bin/kvtool") + " dump").status, 2);
}

TEST_F(InstallTree, ManualPagesRenderAndTellTheEnvironment) {
  for (const char *page : {"korvane", "part", "kvtool", "korvane-build"}) {
    SCOPED_TRACE(page);
    const std::string file = at(std::string("share/man/man1/") + page + ".1.gz");
    // groff warns about every request or escape it cannot use.
    const Result check = sh("zcat " + file + " | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8");
    // The status of the pipeline is groff's alone; a failing zcat shows through its message in the
    // output, which has to be empty.
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "");
    // -cbou reaches the terminal driver and turns off colour escapes, overstriking and
    // underlining. Otherwise a bold NAME could come out as N, backspace, N and so on, and the
    // search would miss it.
    const Result text = sh("zcat " + file + " | LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou");
    for (const char *section : {"NAME", "SYNOPSIS", "ENVIRONMENT", "EXIT STATUS"})
      EXPECT_NE(text.output.find(section), std::string::npos) << section;
  }
  const Result korvane =
      sh("zcat " + at("share/man/man1/korvane.1.gz") + " | LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou");
  // KORVANE_DRIVE_ is a prefix, so it matches whatever drive letter the page puts after it.
  for (const char *word : {"KORVANE_DRIVE_", "KORVANE_PRINTER", "KORVANE_SYNC", "Ctrl+F1", "F4", "PRN.TXT", "KEYS"})
    EXPECT_NE(korvane.output.find(word), std::string::npos) << word;
  const Result kvtool = sh("zcat " + at("share/man/man1/kvtool.1.gz") + " | LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou");
  for (const char *word :
       {"KVTOOL_PROGRESS_AFTER", "--postgres", "--replace", "rebuild", "recover", "--fix-side-files"})
    EXPECT_NE(kvtool.output.find(word), std::string::npos) << word;
}

// The completion as bash runs it: the words so far in COMP_WORDS, what
// it offers in COMPREPLY.
TEST_F(InstallTree, BashCompletesKvtoolCommandsAndOptions) {
  struct Case {
    std::string words;
    // Index of the word being completed, counting the command itself as 0: in "kvtool ex" it is 1.
    int current;
    // In the order sort gives, because the script sorts what it prints.
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"kvtool ex", 1, {"export"}},
      {"kvtool re", 1, {"rebuild", "recover"}},
      {"kvtool reb", 1, {"rebuild"}},
      {"kvtool check SHOP.FRM 1 --", 4, {"--fix-side-files"}},
      {"kvtool recover SHOP.FRM --", 3, {"--discard", "--dry-run"}},
      {"kvtool export --", 2, {"--force", "--postgres", "--replace", "--sqlite"}},
      {"kvtool dump SHOP.FRM 1 --", 4, {"--all", "--csv"}},
      {"kvtool load SHOP.FRM 1 new.csv --d", 5, {"--dry-run"}},
      {"kvtool index ", 2, {"check", "dump"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.words);
    // The words are pasted in unquoted for bash to split. A trailing space would vanish there, so
    // '' stands for the empty word under the cursor: "kvtool index " becomes three words and index
    // 2 exists.
    const std::string script = "source " + at("share/bash-completion/completions/kvtool") + "; COMP_WORDS=(" + c.words +
                               (c.words.ends_with(' ') ? "''" : "") + "); COMP_CWORD=" + std::to_string(c.current) +
                               "; _kvtool; printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
    // Arrays and source need bash itself, hence the second layer of quoting. With nothing offered
    // printf still prints one empty line, which matches no case.
    const Result r = sh("bash -c " + shell_quoted(script));
    std::string expected;
    for (const std::string &word : c.expected) expected += word + "\n";
    EXPECT_EQ(r.output, expected);
  }
}

// pkg-config finds the files through the folder of the .pc file, so the
// tree may be moved; a C program builds against each variant.
TEST_F(InstallTree, PkgConfigBuildsAgainstTheInstalledLibraries) {
  TempDir work;
  const fs::path moved = work.path() / "elsewhere";
  // The target does not exist yet, so cp makes it the copy itself and not a folder around it. A
  // .pc file with the first prefix written into it would then fail the search for the moved path
  // below.
  ASSERT_EQ(sh("cp -a " + shell_quoted(prefix().string()) + " " + shell_quoted(moved.string())).status, 0);
  // Ends in a space and holds the variable assignment, so it works both as a command of its own
  // and inside $( ) in the compiler calls.
  const std::string pkg = "PKG_CONFIG_PATH=" + shell_quoted((moved / "lib/pkgconfig").string()) + " pkg-config ";
  const Result flags = sh(pkg + "--cflags --libs korvane");
  ASSERT_EQ(flags.status, 0) << flags.output;
  EXPECT_NE(flags.output.find(moved.string()), std::string::npos) << flags.output;
  EXPECT_NE(flags.output.find("-lkorvane"), std::string::npos) << flags.output;
  EXPECT_EQ(sh(pkg + "--modversion korvane32").output, std::string(KV_VERSION) + "\n");

  const fs::path program = work.path() / "drives.c";
  // The unnamed stream is closed at the end of this statement, so the source is complete on disk
  // before cc reads it.
  std::ofstream(program) << "#include <os2.h>\n#include <korvane/records.h>\n#include <stdio.h>\n"
                            "int main(void) { ULONG disk = 0, map = 0;\n"
                            "  if (DosSetDefaultDisk(3) != NO_ERROR || DosQueryCurrentDisk(&disk, &map) != NO_ERROR)"
                            " return 1;\n  printf(\"drive %lu\\n\", (unsigned long)disk); return 0; }\n";
  // Libraries built with sanitizers refer to their run time, which the link finds only with the
  // same flags.
  const std::string sanitizers = sanitized_build() ? " -fsanitize=address,undefined" : "";
  const std::string out64 = (work.path() / "drives64").string();
  // The source stands before the flags because a static library is searched only for symbols still
  // undefined at that point.
  const Result build64 = sh("cc -o " + shell_quoted(out64) + " " + shell_quoted(program.string()) + " $(" + pkg +
                            "--cflags --libs korvane)" + sanitizers);
  ASSERT_EQ(build64.status, 0) << build64.output;
  EXPECT_EQ(sh(shell_quoted(out64)).output, "drive 3\n");

  // The skip leaves the test, so the 64-bit half has to come first.
  if (!fs::exists(moved / "lib/i386-linux-gnu/libkorvane.a")) GTEST_SKIP() << "no 32-bit libraries were built";
  const std::string out32 = (work.path() / "drives32").string();
  // No -m32 is given here; the choice has to come from the flags of korvane32.
  const Result build32 = sh("cc -o " + shell_quoted(out32) + " " + shell_quoted(program.string()) + " $(" + pkg +
                            "--cflags --libs korvane32)");
  ASSERT_EQ(build32.status, 0) << build32.output;
  EXPECT_EQ(sh(shell_quoted(out32)).output, "drive 3\n");
  // A 64-bit program would print the same line, so the ELF class is checked too.
  EXPECT_NE(sh("readelf -h " + shell_quoted(out32)).output.find("ELF32"), std::string::npos);
}

}  // namespace
}  // namespace install_test
