// The text of whole generated programs: part --generate against the
// dialog's run, a second run, the slots of a run without a unique key,
// hostile names in a set file, and writes that fail.
#include <kv/faults.h>

#include "program_build.h"

namespace {

using namespace part_test;

class GeneratedText : public PartTest {
 protected:
  int generate(const std::string &form, bool force = false) {
    std::string path = host(form).string();
    char name[] = "part", option[] = "--generate", replace[] = "--force";
    char *argv[] = {name, option, path.data(), force ? replace : nullptr, nullptr};
    return part_main(force ? 4 : 3, argv);
  }
  // Nothing of a run is left beside the output but the program itself.
  void expect_no_working_files(const std::string &base) {
    for (const char *ext : {".c~", ".c1", ".f1", ".f2"}) EXPECT_FALSE(exists(base + ext)) << base << ext;
  }
  // A form file of one form whose set file lists `names`.
  void one_form(const std::string &form, const std::string &set, const std::vector<std::string> &names,
                const std::vector<std::pair<unsigned char, int>> &keys) {
    FormFileImage f;
    f.form(1, "C:\\" + set);
    int row = 3;
    for (const auto &[code, width] : keys)
      f.label(row, 1, "Key" + std::to_string(row)).field(row, 10, code, width), row += 2;
    f.save(host(form));
    make_set_file(set, names);
  }
};

// What the dialog writes when every form is passed with Continue; a second
// --generate refuses to touch the program, and with --force replaces it.
TEST_F(GeneratedText, GenerateWritesWhatTheDialogWrites) {
  make_sample();
  start_maximised();
  create_table();
  path_file("SHOP.FRM");
  ASSERT_TRUE(headers_open());
  for (int press = 0; press < 5; ++press) continue_run();
  answer_end_of_run("SHOP.c");
  session_.reset();
  const std::string program = file("SHOP.c");
  std::filesystem::remove(host("SHOP.c"));

  EXPECT_EQ(generate("SHOP.FRM"), 0);
  EXPECT_TRUE(file("SHOP.c") == program) << "part --generate differs from the dialog's run";
  expect_merged("SHOP");
  EXPECT_EQ(generate("SHOP.FRM"), 1);
  EXPECT_TRUE(file("SHOP.c") == program) << "a second run leaves the program as it was";
  EXPECT_EQ(generate("SHOP.FRM", true), 0);
  EXPECT_TRUE(file("SHOP.c") == program) << "--force writes one whole program in its place";
  expect_no_working_files("SHOP");
}

// No unique key: the button-1 slot holds only the duplicate key's section,
// the F1 slot nothing.
TEST_F(GeneratedText, WithoutAUniqueKeyTheF1SlotStaysEmpty) {
  one_form("DUPS.FRM", "DUPS.SET", {"C:\\DUPS.IDX", "C:\\DUPS.DBF"}, {{0x19, 8}});
  ASSERT_EQ(generate("DUPS.FRM"), 0);
  const std::string program = file("DUPS.c");
  const std::size_t b1 = program.find("case WM_BUTTON1DOWN:"), b2 = program.find("case WM_BUTTON2DOWN:");
  ASSERT_LT(b1, b2);
  const std::string button1 = program.substr(b1, b2 - b1);
  EXPECT_NE(button1.find("// SQL Example # 2:"), std::string::npos) << button1;
  EXPECT_EQ(button1.find("// SQL Example # 1:"), std::string::npos) << button1;
  EXPECT_NE(program.find("case VK_F1:         // Ctrl-F1 or Alt-F1\n\n"
                         "if (blink >= 0) {\n"
                         "// ******************************\n\n"
                         "// PROGRAMMERS MAY ADD CODE HERE.\n\n"
                         "// ******************************\n\n"
                         "b1: WinShowCursor(hwnd,FALSE);\n"),
            std::string::npos);
  EXPECT_NE(program.find("vkf2: blink = FALSE; // unprotected mode"), std::string::npos);
  EXPECT_EQ(program.find("vkf1:"), std::string::npos);
  expect_merged("DUPS");
}

// Quotes, '?' and comment ends in the file names of a set file: no such
// file can be opened, so the run names the first and writes no program
// (the backslashes of the paths that do open are doubled, see
// KeyMoversStopWhereIndexKeyEnds and the golden programs).
TEST_F(GeneratedText, HostileNamesInASetFileAreRefused) {
  one_form("QUOTE.FRM", "QUOTE.SET", {"C:\\A\"B?.IDX", "C:\\C*/D\\\".IDX", "C:\\E\"F.DBF"}, {{0x1c, 6}, {0x19, 8}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(generate("QUOTE.FRM"), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("form 1: the file C:\\A\"B?.IDX that C:\\QUOTE.SET names cannot be opened"), std::string::npos)
      << said;
  EXPECT_FALSE(exists("QUOTE.c"));
  expect_no_working_files("QUOTE");
}

// The form loaders copy the form file's path into fmname (79 characters
// with its NUL): a longer path is refused before anything is written.
TEST_F(GeneratedText, AFormPathLongerThanFmnameIsRefused) {
  ASSERT_TRUE(kv::dos::set_drive('C', root_.string()));
  FormFileImage f;
  f.form(1, "C:\\LONG.SET").label(3, 1, "Number").field(3, 10, 0x1c, 6);
  make_set_file("LONG.SET", {"C:\\LONG.IDX", "C:\\LONG.DBF"});
  const auto generate_in = [&](const std::string &folder) {
    std::filesystem::create_directory(host(folder));
    f.save(host(folder + "/LONG.FRM"));
    std::string path = "C:\\" + folder + "\\LONG.FRM";
    char name[] = "part", option[] = "--generate";
    char *argv[] = {name, option, path.data(), nullptr};
    return part_main(3, argv);
  };
  const std::string longer(70, 'd');  // C:\ddd...\LONG.FRM: 82 characters
  EXPECT_EQ(generate_in(longer), 1);
  EXPECT_FALSE(exists(longer + "/LONG.c"));
  const std::string fits(66, 'd');  // 78 characters
  EXPECT_EQ(generate_in(fits), 0);
  EXPECT_NE(file(fits + "/LONG.c").find("strcpy(fmname, \"C:\\\\" + fits + "\\\\LONG.FRM\");"), std::string::npos);
}

// Keys as wide as a row: the entry box runs on into the next row, and the
// key movers copy no more than indexKey holds.
TEST_F(GeneratedText, KeyMoversStopWhereIndexKeyEnds) {
  FormFileImage f;
  f.form(1, "C:\\WIDE.SET").field(3, 0, 0x1c, 79).field(5, 0, 0x1b, 79);
  f.save(host("WIDE.FRM"));
  make_set_file("WIDE.SET", {"C:\\NUM.IDX", "C:\\NAME.IDX", "C:\\WIDE.DBF"});
  ASSERT_EQ(generate("WIDE.FRM"), 0);
  const std::string program = file("WIDE.c");
  EXPECT_NE(program.find("for (col=cur_col;col-cur_col < (int)sizeof(indexKey)-1 && buf(cur_row,col) == 0x1c;col++)\n"
                         "indexKey[col-cur_col] = dbuf(cur_row,col);"),
            std::string::npos);
  EXPECT_NE(program.find("for (col=cur_col;col-cur_col < (int)sizeof(indexKey)-1 && "
                         "(buf(cur_row,col) == 0x1b || buf(cur_row,col) == ',');col++)\n"),
            std::string::npos);
  EXPECT_EQ(count_of(program, "indexKey[col-cur_col] = dbuf(cur_row,col);"), 2);
  std::string output;
  EXPECT_EQ(build_program(host("WIDE.c"), output), 0) << output;
}

// A disk that fills up halfway: the run says so and fails.
TEST_F(GeneratedText, AFailedWriteIsReported) {
  make_sample();
  kv::dos::reset_faults();
  ASSERT_EQ(generate("SHOP.FRM"), 0);
  const unsigned long writes = kv::dos::call_count(kv::dos::Op::write);
  const std::string program = file("SHOP.c");
  std::filesystem::remove(host("SHOP.c"));
  for (const unsigned long failing : {writes / 2, writes - 3}) {
    SCOPED_TRACE(failing);
    kv::dos::reset_faults();
    kv::dos::fail_call(kv::dos::Op::write, failing, ERROR_DISK_FULL, kv::dos::Repeat::from_then_on);
    EXPECT_EQ(generate("SHOP.FRM"), 1);
    kv::dos::reset_faults();
    // Nothing of the failed run is left, and the next run writes the
    // whole program.
    EXPECT_FALSE(exists("SHOP.c"));
    expect_no_working_files("SHOP");
    EXPECT_EQ(generate("SHOP.FRM"), 0);
    EXPECT_TRUE(file("SHOP.c") == program);
    std::filesystem::remove(host("SHOP.c"));
  }
}

// The dialog's run appends to the output; when a write fails the output is
// cut back to what it held before the run, and no working file stays.
TEST_F(GeneratedText, AFailedDialogRunLeavesTheOutputAsItWas) {
  make_sample();
  write_file(host("SHOP.c"), "// the program of an earlier run\n");
  start_maximised();
  create_table();
  path_file("SHOP.FRM");
  ASSERT_TRUE(headers_open());
  continue_run();  // CUSTOMERS listed
  enter(1, "number");
  continue_run();  // its structure, and its member file
  ASSERT_TRUE(exists("customer.u"));
  kv::dos::reset_faults();
  kv::dos::fail_call(kv::dos::Op::write, 20, ERROR_DISK_FULL, kv::dos::Repeat::from_then_on);
  continue_run();  // ORDERS listed
  continue_run();  // its structure
  continue_run();  // past the last form
  answer_box("to combine with Main() program.", "It will take more than 10 minutes", MBID_OK);
  EXPECT_EQ(box().title, "Error: the program is incomplete.");
  kv::dos::reset_faults();
  EXPECT_EQ(file("SHOP.c"), "// the program of an earlier run\n");
  expect_no_working_files("SHOP");
  EXPECT_FALSE(exists("customer.u"));
}

// A form without fields and a one-cell field declared Double: the program
// compiles (no empty structure, no copy of length -1).
TEST_F(GeneratedText, AnEmptyFormAndAOneCellDoubleCompile) {
  FormFileImage f;
  f.form(1, "C:\\ONE.SET").label(3, 1, "Digit").field(3, 10, 0x12, 1);
  f.form(2, "C:\\NONE.SET");
  f.save(host("TINY.FRM"));
  make_set_file("ONE.SET", {"C:\\ONE.DBF"});
  make_set_file("NONE.SET", {"C:\\NONE.DBF"});
  start_maximised();
  create_table();
  path_file("TINY.FRM");
  ASSERT_TRUE(headers_open());
  continue_run();  // listed
  continue_run();  // the structure
  declare(1, kDouble);
  continue_run();  // the movers; the empty form
  continue_run();  // its structure
  continue_run();  // past the last form
  answer_end_of_run("TINY.c");
  session_.reset();
  const std::string program = file("TINY.c");
  EXPECT_NE(program.find("struct {\nchar no_field[1];"), std::string::npos);
  EXPECT_NE(program.find("memmove(public_buffer,&one.amount_1,1);"), std::string::npos);
  EXPECT_EQ(program.find("1-2"), std::string::npos);
  std::string output;
  EXPECT_EQ(build_program(host("TINY.c"), output), 0) << output;
}

}  // namespace
