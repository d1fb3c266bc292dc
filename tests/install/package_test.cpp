// The Debian package of this build, unpacked with dpkg-deb -x into a folder
// of the test's own and used from there with the source and build trees out
// of reach: the unpacked sample maker makes the sample, korvane finds a
// customer on it in tmux, part --generate writes its program and
// korvane-build compiles it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "installed_tree.h"
#include "tmux_session.h"

namespace install_test {
namespace {

class UnpackedPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char *tool : {"cpack", "dpkg-deb", "tmux"})
      if (!kvtest::on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    ASSERT_FALSE(dir_.path().empty());
    const Result pack = sh("cpack --config " + shell_quoted((build_dir() / "CPackConfig.cmake").string()) + " -B " +
                           shell_quoted((dir_.path() / "pkg").string()));
    ASSERT_EQ(pack.status, 0) << pack.output;
    for (const auto &entry : fs::directory_iterator(dir_.path() / "pkg"))
      if (entry.path().extension() == ".deb") deb_ = entry.path();
    ASSERT_FALSE(deb_.empty()) << pack.output;
    const Result unpack = sh("dpkg-deb -x " + shell_quoted(deb_.string()) + " " + shell_quoted(root().string()));
    ASSERT_EQ(unpack.status, 0) << unpack.output;
  }

  fs::path root() const { return dir_.path() / "root"; }
  fs::path usr() const { return root() / "usr"; }
  std::string field(const std::string &name) const {
    return sh("dpkg-deb -f " + shell_quoted(deb_.string()) + " " + name).output;
  }
  // A command of the unpacked tree, run out of reach of the trees.
  std::string unpacked(const std::string &program) const {
    return out_of_reach() + shell_quoted((usr() / program).string());
  }

  TempDir dir_;
  fs::path deb_;
};

TEST_F(UnpackedPackage, DeclaresWhatTheProgramsNeed) {
  EXPECT_EQ(field("Package"), "korvane\n");
  // From what the programs link (dpkg-shlibdeps), not from a list of our own.
  const std::string depends = field("Depends");
  for (const char *library : {"libtickit3", "libsqlite3-0", "libpq5", "libc6"})
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
  // Generated programs' compiler and 32-bit run time: recommended only.
  const std::string recommends = field("Recommends");
  EXPECT_NE(recommends.find("gcc-multilib"), std::string::npos) << recommends;
  EXPECT_NE(recommends.find("libtickit3:i386"), std::string::npos) << recommends;
  EXPECT_EQ(depends.find(":i386"), std::string::npos) << depends;
  EXPECT_TRUE(fs::is_regular_file(usr() / "bin/korvane"));
  EXPECT_TRUE(fs::is_regular_file(usr() / "share/man/man1/kvtool.1.gz"));
  EXPECT_EQ(tree_references(root()), std::vector<std::string>{});
}

TEST_F(UnpackedPackage, SampleKorvanePartAndBuildRunFromTheUnpackedFiles) {
  if (!tree_hidden()) std::fprintf(stderr, "no mount namespace here: the trees stay visible, the search guards\n");
  const fs::path shop = dir_.path() / "shop";
  const Result sample = sh(unpacked("share/korvane/mksample") + " " + shell_quoted(shop.string()));
  ASSERT_EQ(sample.status, 0) << sample.output;

  {
    // korvane in tmux, through a script that hides the trees first.
    const fs::path launcher = dir_.path() / "korvane.sh";
    std::ofstream(launcher) << "#!/bin/sh\nexec " << unpacked("bin/korvane") << "\n";
    fs::permissions(launcher, fs::perms::owner_all);
    kvtest::TmuxOptions options;
    options.program = launcher;
    options.working_directory = shop;
    options.environment = {{"KORVANE_DRIVE_C", shop.string()}};
    kvtest::TmuxKorvane tmux(options);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Point-and-click at upper-right corner")) << tmux.screen() << tmux.errors();
    tmux.keys("M-F10");
    ASSERT_TRUE(tmux.wait_for_text("Welcome to KORVANE for PM")) << tmux.screen();
    tmux.keys("C-o");
    ASSERT_TRUE(tmux.wait_for_text("Path/File:")) << tmux.screen();
    tmux.type("c:\\SHOP.FRM");
    ASSERT_TRUE(tmux.wait_for_text("c:\\SHOP.FRM")) << tmux.screen();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for_text("01 C:\\CUSTOMER.SET")) << tmux.screen();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for_text("C U S T O M E R S")) << tmux.screen();
    tmux.type("1005");
    tmux.keys("C-F1");
    ASSERT_TRUE(tmux.wait_for_text("Ellis and Sons")) << tmux.screen();
    tmux.keys("C-x");
    ASSERT_TRUE(tmux.wait_for_text("Really want to end program?")) << tmux.screen();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for_exit()) << tmux.screen();
    EXPECT_EQ(tmux.exit_status(), 0) << tmux.errors();
  }

  const Result generated = sh("env -u KORVANE_DRIVE_C " + unpacked("bin/part") + " --generate " +
                              shell_quoted((shop / "SHOP.FRM").string()));
  ASSERT_EQ(generated.status, 0) << generated.output;
  EXPECT_EQ(generated.output, (shop / "SHOP.c").string() + "\n");

  if (!fs::exists(usr() / "lib/i386-linux-gnu/libkorvane.a")) GTEST_SKIP() << "no 32-bit libraries were built";
  const Result built = sh(unpacked("bin/korvane-build") + " " + shell_quoted((shop / "SHOP.c").string()));
  ASSERT_EQ(built.status, 0) << built.output;
  EXPECT_EQ(built.output.substr(built.output.rfind('\n', built.output.size() - 2) + 1),
            (shop / "SHOP").string() + "\n");
  EXPECT_EQ(access((shop / "SHOP").c_str(), X_OK), 0);
}

}  // namespace
}  // namespace install_test
