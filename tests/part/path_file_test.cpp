// The Path/File dialog: which typed names open a table or a form file,
// the output file's name, and its messages.
#include "part_session.h"

namespace {

using namespace part_test;

class PathFile : public PartTest {
 protected:
  void SetUp() override {
    PartTest::SetUp();
    make_sample();
    start_maximised();
  }
  void copy_form_file(const std::filesystem::path &to) {
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(host("SHOP.FRM"), to, std::filesystem::copy_options::overwrite_existing);
  }
};

// Names that are not form files by their extension: the dialog closes
// and nothing else happens.
TEST_F(PathFile, OtherExtensionsOpenNothing) {
  copy_form_file(host("SHOP.FRM.BAK"));
  create_table();
  for (const char *name : {"shop.Frm", "SHOP.FRM.BAK"}) {
    path_file(name);
    EXPECT_FALSE(s().dialog()) << name;
    EXPECT_FALSE(exists("SHOP.c")) << name;
  }
  EXPECT_EQ(s().message_boxes().size(), 1u);  // only "Open Forms file now."
}

TEST_F(PathFile, APathWithItsDriveIsUsedAsTyped) {
  copy_form_file(host("X/SHOP.FRM"));
  create_table();
  path_file("C:\\X\\SHOP.FRM", kOpen, false);
  EXPECT_TRUE(headers_open());
  EXPECT_TRUE(exists("X/SHOP.c"));
}

TEST_F(PathFile, TheOutputNameEndsAtTheFirstDot) {
  const std::filesystem::path b = root_ / "drive-b";
  copy_form_file(b / "V1.0" / "SHOP.FRM");
  ASSERT_TRUE(kv::dos::set_drive('B', b.string()));
  create_table();
  path_file("B:\\V1.0\\SHOP.FRM", kOpen, false);
  EXPECT_TRUE(headers_open());
  EXPECT_TRUE(std::filesystem::exists(b / "V1.c"));
}

// The table's progress counter is gone once the table is made, and the
// member list leaves nothing of the clock's rows at column 0.
TEST_F(PathFile, NothingStraysBesideTheMemberList) {
  create_table();
  EXPECT_EQ(text(26, 0, 5), "     ") << row(26);
  path_file("SHOP.FRM");
  s().click_item(123);  // the customer form listed
  for (int r = 7; r <= 26; ++r) EXPECT_TRUE(text(r, 0, 1) == " ") << r << ": " << row(r);
}

// A second table is neither made nor loaded; one that would be made is
// refused with a word, with Create and with Open's "Create now ?" alike.
TEST_F(PathFile, ASecondTableDoesNothing) {
  create_table("ONE.TBL");
  for (ULONG button : {kCreate, kOpen}) {
    path_file("TWO.TBL", button);
    answer_box("c:\\ONE.TBL", "A table file is open already: no other is created.", MBID_OK);
    EXPECT_FALSE(s().dialog());
    EXPECT_FALSE(exists("TWO.TBL"));
  }
  path_file("ONE.TBL");
  EXPECT_FALSE(s().dialog());
  EXPECT_EQ(s().message_boxes().size(), 3u);
}

// A table file whose header no table has is not taken as the store.
TEST_F(PathFile, ADamagedTableIsADiskError) {
  write_file(host("BAD.TBL"), std::string(84, '\xff'));
  path_file("BAD.TBL");
  answer_box("Disk I/O error", "c:\\BAD.TBL", MBID_OK);
  ASSERT_TRUE(s().dialog());
  s().fill_entry(kPath, "SHOP.FRM");
  s().click_item(kOpen);
  answer_box("Open and alloc .TBL file first.", "Point-and-click File-Open.", MBID_ENTER);
}

TEST_F(PathFile, AnAllEmptyFormFileOpensNoOutput) {
  FormFileImage().save(host("EMPTY.FRM"));
  create_table();
  path_file("EMPTY.FRM");
  answer_box("c:\\EMPTY.FRM", "No form in the form file.", MBID_OK);
  EXPECT_FALSE(s().dialog());
  EXPECT_FALSE(exists("EMPTY.c"));
  EXPECT_FALSE(s().ended());
}

TEST_F(PathFile, AFormFileBeforeAnyTableIsRefused) {
  path_file("SHOP.FRM");
  answer_box("Open and alloc .TBL file first.", "Point-and-click File-Open.", MBID_ENTER);
  EXPECT_TRUE(s().dialog());
  EXPECT_FALSE(exists("SHOP.c"));
}

TEST_F(PathFile, EmptyEntryAndMissingFiles) {
  path_file("");
  answer_box("Enter file name now.", "Missing:", MBID_OK);
  s().fill_entry(kPath, "NOTES.TXT");
  s().click_item(kOpen);
  answer_box("c:\\NOTES.TXT", "File does not exist.  Create now ?", MBID_NO);
  EXPECT_TRUE(s().dialog());
  EXPECT_FALSE(exists("NOTES.TXT"));
  s().click_item(kCreate);  // Create does not ask
  answer_box("c:\\NOTES.TXT", "File is created.", MBID_OK);
  EXPECT_FALSE(s().dialog());
  EXPECT_TRUE(exists("NOTES.TXT"));
}

// The drives and directory commands are those of korvane's dialog; Save As
// only closes the dialog.
TEST_F(PathFile, DirectoryCommandsAndSaveAs) {
  s().chr('o', kAlt);
  s().fill_entry(kPath, "NEWDIR");
  s().click_item(109);  // Mkdir before any drive was set
  answer_box("Set drive # first.", "Which drive ?", MBID_ENTER);
  path_file("NEWDIR", 109);
  answer_box("c:\\NEWDIR", "It's created.", MBID_OK);
  EXPECT_TRUE(std::filesystem::is_directory(host("NEWDIR")));
  path_file("SHOP.FRM", kSaveAs);
  EXPECT_FALSE(s().dialog());
  EXPECT_FALSE(exists("SHOP.c"));
}

// An output file that cannot be opened: the next Open takes the entry, as
// typed, as the output's base and reads the form file again.
TEST_F(PathFile, AFailedOutputOpenIsRedirected) {
  std::filesystem::create_directory(host("SHOP.c"));
  create_table();
  path_file("SHOP.FRM");
  answer_box("c:\\SHOP.c", "Error: Open failed on...", MBID_OK);
  ASSERT_TRUE(s().dialog());
  s().fill_entry(kPath, "C:\\OUT.X");
  s().click_item(kOpen);
  EXPECT_TRUE(headers_open());
  EXPECT_TRUE(exists("OUT.c"));
}

TEST_F(PathFile, ClosingTheHeadersDialogBeforeAnyStructureEndsTheProgram) {
  create_table();
  path_file("SHOP.FRM");
  ASSERT_TRUE(headers_open());
  s().key(Key::Esc);
  answer_box("before ending this task ?", "Do you like to declare any data type", MBID_NO);
  EXPECT_TRUE(s().ended());
}

}  // namespace
