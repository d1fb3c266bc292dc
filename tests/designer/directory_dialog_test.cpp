// The Directory/Path dialog driven as a user drives it: creating and
// opening a form file, the directory commands, the drive that must be set
// first, and the names of a form's set and index files.
#include <filesystem>
#include <fstream>

#include "designer_session.h"
#include "../../korvane/src/files/directory_dialog.h"
#include "korvane/records.h"
#include "kv/faults.h"
#include "states_print.h"

namespace {

using namespace designer_test;

using DirectoryDialog = DesignerTest;

TEST_F(DirectoryDialog, CreatesAFormFileAndListsItsSixteenEmptyForms) {
  open_directory_dialog();
  const auto d = s().dialog();
  EXPECT_EQ(d->width, 71);
  EXPECT_EQ(d->height, 11);
  s().fill_entry(kPath, "shop.frm");
  s().click_item(kCreate);
  const int bells = s().bells();
  expect_box("c:\\shop.frm", "To create Form file:", MB_OKCANCEL | MB_INFORMATION);
  ASSERT_TRUE(s().answer(MBID_OK));
  expect_box("c:\\shop.frm", "Form file is created.", MB_OK | MB_INFORMATION);
  EXPECT_GT(s().bells(), bells);
  ASSERT_TRUE(s().answer(MBID_OK));
  EXPECT_FALSE(s().dialog());

  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kFormList);
  EXPECT_EQ(std::string(fmname), "c:\\shop.frm");
  EXPECT_EQ(korvane::pending(), korvane::PendingCommand::kCreateFile);
  EXPECT_EQ(file("shop.frm").size(), 32640u);
  // The list: the frame, sixteen rows of form numbers, the cursor on the first.
  EXPECT_EQ(k().text(1, 28, 15), "DIRECTORY/FILES");
  EXPECT_EQ(k().text(22, 25, 31), "<Up Arrow> <Down Arrow> <Enter>");
  EXPECT_EQ(k().text(3, 19, 37), "1" + std::string(36, ' '));
  EXPECT_EQ(k().text(12, 19, 3), "10 ");
  EXPECT_EQ(k().text(18, 19, 3), "16 ");
  EXPECT_EQ(k().cell(3, 19).bg, rgb(CLR_BLUE));
  EXPECT_EQ(k().cell(3, 16).bg, rgb(CLR_CYAN));
  EXPECT_EQ(k().text(19, 19, 3), "   ");  // no 17th row
  EXPECT_EQ(k().cursor().row, 3);
  EXPECT_EQ(k().cursor().col, 16);
  for (int form = 0; form < 16; ++form) EXPECT_EQ(related_forms[form], 32);
}

// A user types the name as soon as the dialog is up, without tabbing to it.
TEST_F(DirectoryDialog, OpensWithTheFocusInPathFile) {
  open_directory_dialog(/*set_drive=*/false);
  s().type("c:\\shop.frm");
  const auto d = s().dialog();
  ASSERT_TRUE(d);
  bool found = false;
  for (const auto &item : d->items) {
    if (item.id != kPath) continue;
    found = true;
    EXPECT_TRUE(item.focused);
    EXPECT_EQ(item.text, "c:\\shop.frm");
  }
  EXPECT_TRUE(found);
}

// The drive buttons show the drive that Set would set: c: at first, then
// the one chosen last. Tab from the path lands on the chosen one.
TEST_F(DirectoryDialog, TheChosenDriveStandsChosen) {
  const auto checked_drives = [&] {
    std::string out;
    const auto d = s().dialog();
    for (const auto &item : d->items)
      if (item.kind == "radio" && item.checked) out += item.text;
    return out;
  };
  open_directory_dialog(/*set_drive=*/false);
  EXPECT_EQ(checked_drives(), "c:");
  s().click_item(kDriveC - 1);  // b:
  s().key(Key::Esc);
  ASSERT_FALSE(s().dialog());
  open_directory_dialog(/*set_drive=*/false);
  EXPECT_EQ(checked_drives(), "b:");
  s().key(Key::BackTab);
  s().key(Key::BackTab);  // past Set to the drives
  std::string focused;
  const auto d = s().dialog();
  for (const auto &item : d->items)
    if (item.focused) focused = item.text;
  EXPECT_EQ(focused, "b:");
}

// A form file that is there but cannot be opened is told as such, with the
// system's reason, and never offered for creation.
TEST_F(DirectoryDialog, AFileThatCannotBeOpenedIsNotOfferedForCreation) {
  std::filesystem::create_directory(host("ODD.FRM"));  // there, but no file to open
  open_directory_dialog();
  s().fill_entry(kPath, "\\ODD.FRM");
  s().click_item(kOpen);
  expect_box("c:\\ODD.FRM", "Form file cannot be opened: access denied.", MB_OK | MB_ERROR);
  ASSERT_TRUE(s().answer(MBID_OK));
  EXPECT_TRUE(s().dialog()) << "the dialog stays for another name";
  EXPECT_EQ(task_mode, 0);
  EXPECT_TRUE(std::filesystem::is_directory(host("ODD.FRM")));
}

TEST_F(DirectoryDialog, OpenAsksBeforeCreatingAndNoKeepsTheDialog) {
  open_directory_dialog();
  s().fill_entry(kPath, "\\NEW.FRM");
  s().click_item(kOpen);
  expect_box("c:\\NEW.FRM", "Form file does not exist. Create now ?", MB_YESNO | MB_QUERY);
  ASSERT_TRUE(s().answer(MBID_NO));
  EXPECT_TRUE(s().dialog());
  EXPECT_FALSE(std::filesystem::exists(host("NEW.FRM")));
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kNoFormFile);
  EXPECT_EQ(std::string(fmname), "");

  s().click_item(kOpen);  // the drive is still set: the dialog did not end
  ASSERT_TRUE(s().answer(MBID_YES));
  expect_box("c:\\NEW.FRM", "Form file is created.", MB_OK | MB_INFORMATION);
  ASSERT_TRUE(s().answer(MBID_OK));
  EXPECT_FALSE(s().dialog());
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kFormList);

  // In the form list Open only names the file; Cancel ends the dialog and
  // File-Open lists the named file.
  open_directory_dialog(false);
  s().fill_entry(kPath, "c:\\NEW.FRM");
  s().click_item(kOpen);
  EXPECT_TRUE(s().dialog());
  EXPECT_EQ(std::string(fmname), "c:\\NEW.FRM");
  s().click_item(kCancel);
  EXPECT_FALSE(s().dialog());
  EXPECT_EQ(k().text(4, 19, 2), "2 ");

  // With no form file in use, an existing file opens at once.
  korvane::set_mode(korvane::TaskMode::kNoFormFile);
  open_directory_dialog(false);
  s().fill_entry(kPath, "C:\\new.frm");
  s().click_item(kOpen);
  EXPECT_FALSE(s().open_message_box());
  EXPECT_FALSE(s().dialog());
  EXPECT_EQ(std::string(fmname), "C:\\new.frm");
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kFormList);
}

TEST_F(DirectoryDialog, EmptyEntryAndDriveNotSet) {
  open_directory_dialog(false);
  s().click_item(kCreate);
  expect_box("Enter Form file name.", "Error:", MB_OK | MB_ERROR);
  s().answer(MBID_OK);
  s().fill_entry(kPath, "SHOP.FRM");
  s().click_item(kOpen);
  expect_box("Set drive # first.", "Which drive ?", MB_OK | MB_QUERY);
  s().answer(MBID_OK);
  s().click_item(kMkdir);
  expect_box("Set drive # first.", "Which drive ?", MB_ENTER | MB_QUERY);
  s().answer(MBID_ENTER);
  s().click_item(kRmdir);
  expect_box("Set drive # first.", "Which drive ?", MB_OK | MB_QUERY);
  s().answer(MBID_OK);
  EXPECT_TRUE(s().dialog());
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kNoFormFile);
}

TEST_F(DirectoryDialog, MkdirChdirRmdir) {
  open_directory_dialog();
  s().fill_entry(kPath, "x");
  s().click_item(kMkdir);
  expect_box("c:\\x", "It's created.", MB_OK | MB_INFORMATION);
  s().answer(MBID_OK);
  EXPECT_TRUE(std::filesystem::is_directory(host("x")));

  // A success clears the drive: the next command asks for it again.
  s().fill_entry(kPath, "x\\y");
  s().click_item(kMkdir);
  expect_box("Set drive # first.", "Which drive ?", MB_ENTER | MB_QUERY);
  s().answer(MBID_ENTER);
  s().click_item(kSet);
  s().click_item(kMkdir);
  expect_box("c:\\x\\y", "It's created.", MB_OK | MB_INFORMATION);
  s().answer(MBID_OK);
  EXPECT_TRUE(std::filesystem::is_directory(host("x/y")));
  EXPECT_FALSE(std::filesystem::exists(host("y")));

  s().click_item(kSet);
  s().fill_entry(kPath, "\\x\\y");
  s().click_item(kMkdir);  // it is there already
  expect_box("Unable to create directory.", "Error:", MB_OK | MB_ERROR);
  s().answer(MBID_OK);

  s().fill_entry(kPath, "nowhere");
  s().click_item(kChdir);
  expect_box("Directory does not exist.", "Error:", MB_CANCEL | MB_ERROR);
  s().answer(MBID_CANCEL);
  s().fill_entry(kPath, "x");
  s().click_item(kChdir);
  expect_box("c:\\x", "It changed to...", MB_OK | MB_INFORMATION);
  s().answer(MBID_OK);

  s().fill_entry(kPath, "c:\\x");
  s().click_item(kRmdir);  // not empty
  expect_box("Could not remove directory.", "Error:", MB_OK | MB_ERROR);
  s().answer(MBID_OK);
  s().fill_entry(kPath, "c:\\x\\y");
  s().click_item(kRmdir);
  expect_box("c:\\x\\y", "Directory is removed.", MB_OK | MB_INFORMATION);
  s().answer(MBID_OK);
  EXPECT_FALSE(std::filesystem::exists(host("x/y")));

  s().click_item(kCancel);
  EXPECT_FALSE(s().dialog());
}

TEST_F(DirectoryDialog, CreationFailuresKeepTheDialogOpen) {
  open_directory_dialog();
  s().fill_entry(kPath, "nodir\\SHOP.FRM");  // no such directory
  s().click_item(kCreate);
  ASSERT_TRUE(s().answer(MBID_OK));
  expect_box("c:\\nodir\\SHOP.FRM", "Error: open failed on...", MB_OK | MB_ERROR);
  s().answer(MBID_OK);
  EXPECT_TRUE(s().dialog());
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kNoFormFile);
  EXPECT_EQ(std::string(fmname), "");
  s().click_item(kCreate);
  ASSERT_TRUE(s().answer(MBID_CANCEL));  // "To create Form file:" cancelled
  EXPECT_TRUE(s().dialog());
}

// A form file that is there but cannot be opened read-write (read-only, or
// held by another program) looks missing to the probe; creating it must
// fail without deleting the user's file.
TEST_F(DirectoryDialog, AFormFileThatCannotBeOpenedIsNotDeletedByCreate) {
  const std::string forms(32640, 'F');
  std::ofstream(host("SHOP.FRM"), std::ios::binary) << forms;
  open_directory_dialog();
  kv::dos::fail_call(kv::dos::Op::open, 1, ERROR_ACCESS_DENIED, kv::dos::Repeat::from_then_on);
  s().fill_entry(kPath, "SHOP.FRM");
  s().click_item(kCreate);
  ASSERT_TRUE(s().answer(MBID_OK));  // "To create Form file:"
  expect_box("c:\\SHOP.FRM", "Error: open failed on...", MB_OK | MB_ERROR);
  s().answer(MBID_OK);
  kv::dos::reset_faults();
  EXPECT_TRUE(s().dialog());
  EXPECT_TRUE(file("SHOP.FRM") == forms) << "the form file is there with its forms";
}

// The names of a form's set file and index files as the dialog gives them
// while the file dialog names a form's files.
TEST_F(DirectoryDialog, NamesASetFileAndIndexFiles) {
  struct Case {
    korvane::TaskMode mode;
    const char *entry;
    const char *name;
  } cases[] = {{korvane::TaskMode::kNamingSetFile, "cust", "CUST"},
               {korvane::TaskMode::kNamingSetFile, "cust.dat", "CUST.SET"},
               {korvane::TaskMode::kNamingIndexFile, "cust.dat", "CUST.IDX"},
               {korvane::TaskMode::kNamingIndexFile, "Ord-No.k", "ORD-NO.IDX"}};
  for (const Case &c : cases) {
    korvane::set_mode(c.mode);
    s().chr('o', kCtrl);
    ASSERT_TRUE(s().dialog());
    s().fill_entry(kPath, c.entry);
    s().click_item(kOpen);  // does nothing in these modes
    EXPECT_TRUE(s().dialog());
    s().click_item(kCreate);
    EXPECT_FALSE(s().dialog());
    EXPECT_EQ(std::string(dlg_file_name), c.name) << c.entry;
  }
}

TEST_F(DirectoryDialog, UpAndDownMoveOverTheFormList) {
  create_form_file();
  s().key(Key::Down);
  s().key(Key::Down);
  EXPECT_EQ(FPT, 2 * 1920);
  EXPECT_EQ(k().cursor().row, 5);
  EXPECT_EQ(k().cursor().col, 16);
  s().key(Key::Up);
  EXPECT_EQ(FPT, 1920);
  s().key(Key::Up);
  s().key(Key::Up);  // above the first row: back to the first form
  EXPECT_EQ(FPT, 0);
  for (int i = 0; i < 20; ++i) s().key(Key::Down);  // the list ends at row 18
  EXPECT_EQ(FPT, 15 * 1920);
  EXPECT_EQ(k().cursor().row, 18);
}

// Whatever a form file holds beyond the number of its first form, each list
// row shows 37 bytes of its form and a file that ends early lists blanks.
TEST_F(DirectoryDialog, FormListOfAStrangeFormFile) {
  std::string bytes(1920 + 100, 'x');
  bytes[0] = '1';
  bytes[1] = ' ';
  bytes[5] = '\0';
  bytes[6] = '\t';
  bytes[1917] = '0';
  bytes[1918] = '9';
  {
    std::ofstream out(host("ODD.FRM"), std::ios::binary);
    out << bytes;
  }
  open_directory_dialog();
  s().fill_entry(kPath, "ODD.FRM");
  s().click_item(kOpen);
  ASSERT_EQ(korvane::mode(), korvane::TaskMode::kFormList);
  EXPECT_EQ(k().text(3, 19, 37), "1 xxx  " + std::string(30, 'x'));
  EXPECT_EQ(k().cell(3, 56).bg, rgb(CLR_DARKCYAN));      // nothing drawn past column 55
  EXPECT_EQ(k().text(4, 19, 37), std::string(37, 'x'));  // the 100 bytes of form 2
  EXPECT_EQ(k().text(5, 19, 37), std::string(37, ' '));  // past the end
  EXPECT_EQ(related_forms[0], 9);
  EXPECT_EQ(related_forms[1], 32);
}

// A file that holds no forms (a step program, an empty file, one longer than
// 17 forms, one whose first form is not form 1) is refused by Open and by
// Create alike: it is neither listed as forms nor written over.
TEST_F(DirectoryDialog, AFileThatIsNotAFormFileIsRefused) {
  std::string table(84 + 110 * 124, '\0');
  table[0] = 110;
  struct Case {
    const char *name;
    std::string bytes;
  } const cases[] = {{"SHOP.OOP", table},
                     {"EMPTY.FRM", ""},
                     {"LONG.FRM", "1 " + std::string(32640, ' ')},
                     {"TWO.FRM", "2 " + std::string(1918, ' ')}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(host(c.name), std::ios::binary) << c.bytes;
    for (const ULONG button : {kOpen, kCreate}) {
      open_directory_dialog();
      s().fill_entry(kPath, c.name);
      s().click_item(button);
      expect_box(std::string("c:\\") + c.name, "Error: not a form file.", MB_OK | MB_ERROR);
      s().answer(MBID_OK);
      EXPECT_TRUE(s().dialog()) << "the dialog stays for another name";
      EXPECT_EQ(korvane::mode(), korvane::TaskMode::kNoFormFile);
      EXPECT_EQ(std::string(fmname), "");
      EXPECT_TRUE(file(c.name) == c.bytes) << "the file is left as it was";
      s().click_item(kCancel);
    }
  }
}

// A cancelled File-Open without a form file keeps Create able to make one.
TEST_F(DirectoryDialog, CancelThenCreate) {
  open_directory_dialog();
  s().click_item(kCancel);
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kNoFormFile);
  create_form_file();
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kFormList);
}

// Naming the step file: the step file of the step programs.
TEST_F(DirectoryDialog, NamesAndCreatesTheStepFile) {
  korvane::set_mode(korvane::TaskMode::kNamingStepFile);
  open_directory_dialog();
  s().click_item(kOpen);
  expect_box("Enter OOP file name.", "Missing:", MB_ENTER | MB_QUERY);
  s().answer(MBID_ENTER);
  s().fill_entry(kPath, "steps\\run.txt");  // no such directory
  s().click_item(kCreate);
  expect_box("c:\\steps\\run.oop", "Error: create failed on...", MB_OK | MB_ERROR);
  s().answer(MBID_OK);
  s().fill_entry(kPath, "run");
  s().click_item(kOpen);
  expect_box("c:\\run.oop", "OOP file does not exist.  Create now ?", MB_YESNO | MB_QUERY);
  s().answer(MBID_YES);
  EXPECT_FALSE(s().dialog());
  EXPECT_TRUE(std::filesystem::exists(host("run.oop")));
  EXPECT_EQ(std::string(korvane::file_dialog_state().step_file), "c:\\run.oop");
  EXPECT_EQ(korvane::pending(), korvane::PendingCommand::kCreateFile);
}

// File-New while the listed form file has gone from the disk.
TEST_F(DirectoryDialog, FileNewOffersToCreateAMissingFormFile) {
  create_form_file();
  std::filesystem::remove(host("SHOP.FRM"));
  ASSERT_EQ(korvane::mode(), korvane::TaskMode::kFormList);
  s().chr('n', kCtrl);
  expect_box("Form file does not exist. Create it ?", "c:\\SHOP.FRM", MB_YESNO | MB_QUERY);
  s().answer(MBID_NO);
  EXPECT_FALSE(s().open_message_box());
  EXPECT_NE(kv::screen_mode(), kv::ScreenMode::kUnprotected);

  s().chr('n', kCtrl);
  s().answer(MBID_YES);
  ASSERT_TRUE(s().dialog());  // Create makes the file again
  s().click_item(kDriveC);
  s().click_item(kSet);
  s().fill_entry(kPath, "SHOP.FRM");
  s().click_item(kCreate);
  s().answer(MBID_OK);
  expect_box("c:\\SHOP.FRM", "Form file is created.", MB_OK | MB_INFORMATION);
  s().answer(MBID_OK);
  expect_box("Create a new form ?", "Form file is opened.", MB_YESNO | MB_QUERY);
  s().answer(MBID_YES);
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kUnprotected);
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kFormList);
  EXPECT_EQ(file("SHOP.FRM").size(), 32640u);
}

}  // namespace
