// The inputs of part --generate: a file the forms need that is not there
// is an error that names it, never a quieter program; a read-only form file
// is read; a directory or a pipe is no form file; a form file that ends
// inside a form says which.
#include <sys/stat.h>

#include "program_build.h"

namespace {

using namespace part_test;

class Inputs : public PartTest {
 protected:
  // part --generate on `form`: its exit code, what it said in `said`.
  int generate(const std::string &form, std::string &said) {
    std::string path = host(form).string();
    char name[] = "part", option[] = "--generate";
    char *argv[] = {name, option, path.data(), nullptr};
    testing::internal::CaptureStderr();
    const int rc = part_main(3, argv);
    said = testing::internal::GetCapturedStderr();
    return rc;
  }
  void expect_refused(const std::string &form, const std::string &why) {
    std::string said;
    EXPECT_EQ(generate(form, said), 1);
    EXPECT_NE(said.find(why), std::string::npos) << said;
    for (const char *ext : {".c", ".c~", ".c1", ".f1", ".f2"}) EXPECT_FALSE(exists("SHOP" + std::string(ext))) << ext;
  }
};

TEST_F(Inputs, AMissingSetOrIndexFileIsNamed) {
  make_sample();
  std::filesystem::remove(host("CUSTNAME.IDX"));
  expect_refused("SHOP.FRM", "form 1: the file C:\\CUSTNAME.IDX that C:\\CUSTOMER.SET names does not exist");
  // The form file copied alone.
  std::filesystem::remove(host("CUSTOMER.SET"));
  expect_refused("SHOP.FRM",
                 "form 1: Primary index system does not exist: the set file C:\\CUSTOMER.SET cannot be opened");
}

TEST_F(Inputs, AReadOnlyFormFileIsRead) {
  make_sample();
  ASSERT_EQ(chmod(host("SHOP.FRM").c_str(), 0444), 0);
  std::string said;
  EXPECT_EQ(generate("SHOP.FRM", said), 0) << said;
  EXPECT_NE(file("SHOP.c").find("} orders;"), std::string::npos);
}

TEST_F(Inputs, ADirectoryOrAPipeIsNoFormFile) {
  std::filesystem::create_directory(host("SHOP.FRM"));
  expect_refused("SHOP.FRM", "not a form file: ");
  std::filesystem::remove(host("SHOP.FRM"));
  ASSERT_EQ(mkfifo(host("SHOP.FRM").c_str(), 0644), 0);
  expect_refused("SHOP.FRM", "not a form file: ");
}

TEST_F(Inputs, AFormFileCutShortInsideAFormSaysWhich) {
  make_sample();
  std::filesystem::resize_file(host("SHOP.FRM"), 1920 + 1000);
  expect_refused("SHOP.FRM", "the form file ends inside form # 02: ");
  std::filesystem::resize_file(host("SHOP.FRM"), 1000);
  expect_refused("SHOP.FRM", "the form file ends inside form # 01: ");
}

}  // namespace
