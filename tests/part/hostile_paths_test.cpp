// First rows made by hand: quotes, backslash runs, control bytes and '?'
// in a form's path reach the structure part as text that compiles, reads
// as the path, holds no '?' for the merge to stop at, and names no member
// file outside the form file's directory.
#include <cstdio>

#include "part_session.h"

namespace {

using namespace part_test;

using HostilePaths = PartTest;

// Runs gcc -fsyntax-only over C text; true when it compiles.
bool compiles(const std::string &c_text, const std::filesystem::path &scratch) {
  write_file(scratch, c_text);
  const std::string command = "gcc -fsyntax-only -std=c99 -Werror -x c '" + scratch.string() + "' 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST_F(HostilePaths, StructuresCompileAndKeepThePathReadable) {
  FormFileImage f;
  f.form(1, "C:\\DIR\\\\\\\"Q?\x07\\NAME.SET").label(3, 1, "Phone").field(3, 6, 0x0b, 4);
  f.form(2, "C:\\TRAIL\\").label(3, 1, "Code").field(3, 5, 0x0d, 3);
  f.form(3, "C:\\..\\..\\ESCAPE\\1X.SET").label(3, 1, "Name").field(3, 5, 0x0d, 3);
  f.save(host("ODD.FRM"));
  start_maximised();
  create_table();
  path_file("ODD.FRM");
  ASSERT_TRUE(headers_open());
  // Each form: listed, a member renamed (so that its member file is
  // written), the structure written.
  continue_run();
  enter(1, "tel");
  continue_run();
  continue_run();  // the next form, listed at once
  enter(1, "code");
  continue_run();
  continue_run();
  enter(1, "nm");
  continue_run();

  const std::string out = file("ODD.c");
  const std::size_t structures = out.find("// Data structure of Form # 01");
  ASSERT_NE(structures, std::string::npos);
  const std::string part = out.substr(structures);
  EXPECT_NE(part.find("// Data structure of Form # 01- \\DIR\\\\\\\"Q\\077\\007\\NAME\n"), std::string::npos) << part;
  EXPECT_NE(part.find("// Data structure of Form # 02- \\TRAIL\\134\n"), std::string::npos) << part;
  EXPECT_NE(part.find("} name;"), std::string::npos);
  EXPECT_NE(part.find("} form_2;"), std::string::npos);
  EXPECT_NE(part.find("} form_1x;"), std::string::npos);
  EXPECT_EQ(out.find('?'), std::string::npos);
  EXPECT_TRUE(compiles(part, host("structures.c"))) << part;

  // The member files stand beside the form file, named from the sanitised
  // structure names.
  EXPECT_TRUE(exists("name.u"));
  EXPECT_TRUE(exists("form_2.u"));
  EXPECT_TRUE(exists("form_1x.u"));
  EXPECT_FALSE(std::filesystem::exists(root_.parent_path() / "ESCAPE"));
}

}  // namespace
