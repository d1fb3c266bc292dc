// The Table menu and Oop-Open end to end: a new step file is allocated and
// loaded, an existing one is loaded, one table per run, and the messages of
// the ways it can go wrong.
#include <kv/faults.h>

#include <filesystem>

#include "step_fixture.h"

namespace {

using namespace step_test;

// Sends the menu keys to korvane and checks the message boxes, the status line, tbl_loaded,
// task_mode and the bytes of the step file. Ctrl+M allocates, Ctrl+L loads, Ctrl+U stores and
// Alt+O opens a file. Step files are written before start(), and take_form(1) comes before a load
// that should end in data entry, task_mode 9999. Each expected box is taken with expect_box, in
// the order of appearance, before the next key is sent.
class TableCommands : public StepTest {
 protected:
  // Answers the box as well as checking it, so that the next box or key can follow: Yes to
  // MB_YESNO, OK to MB_OK. A missing box gives a plain failure and an empty result, because the
  // ASSERT_ macros return without a value and cannot stand in a function that returns one.
  kv::headless::MessageBoxInfo expect_box(const char *text, const char *title, ULONG style) {
    const auto box = s().open_message_box();
    EXPECT_TRUE(box);
    if (!box) return {};
    EXPECT_EQ(box->text, text);
    EXPECT_EQ(box->title, title);
    EXPECT_EQ(box->style, style);
    s().answer(style & MB_YESNO ? MBID_YES : style & MB_CANCEL ? MBID_CANCEL : MBID_OK);
    return *box;
  }
  void expect_nothing_happens() {
    EXPECT_FALSE(s().open_message_box());
    EXPECT_FALSE(s().dialog());
  }
  // The host file the program made for c:\NEW.OOP, whatever its case.
  std::string new_file() {
    // Only the stem is compared, because the extension may change case, as the c:\NEW.oop in the
    // box shows. Without such a file the result is empty and the caller's size check fails.
    for (const auto &entry : std::filesystem::directory_iterator(root()))
      if (entry.path().stem() == "NEW") return get(entry.path().filename().string());
    return "";
  }
};

TEST_F(TableCommands, ANewStepFileIsAllocatedThenLoadedOncePerRun) {
  start();
  take_form(1);
  s().chr('o', kv::display::kAlt);
  ASSERT_TRUE(s().fill_entry(kPathEntry, "c:\\NEW.OOP"));
  ASSERT_TRUE(s().click_item(kOpenButton));
  // The name keeps the case it was typed in.
  expect_box("c:\\NEW.OOP", "OOP file does not exist.  Create now ?", MB_YESNO | MB_QUERY);
  expect_box("Point-and-click menu: Table-Alloc.", "Open the .OOP file first.", MB_OK | MB_INFORMATION);
  EXPECT_EQ(task_mode, 14);

  // Just created through Oop-Open: no second dialog.
  s().chr('m', kv::display::kCtrl);
  EXPECT_FALSE(s().dialog());
  expect_box("Point-and-click menu: Table-Load.", "Next....", MB_OK | MB_INFORMATION);
  EXPECT_EQ(new_file().size(), 84u + 110u * 124u);
  EXPECT_TRUE(std::filesystem::exists(root() / "NEW.OOP"));
  EXPECT_EQ(k().text(26, 0, 4), "J10 ");  // the name of the last element written
  EXPECT_EQ(tbl_loaded, 0);

  const int bells = s().bells();
  s().chr('l', kv::display::kCtrl);
  EXPECT_FALSE(s().open_message_box());
  EXPECT_EQ(tbl_loaded, 1);
  EXPECT_EQ(tbl_highest(), 110);
  EXPECT_EQ(task_mode, 9999);
  EXPECT_GE(s().bells(), bells + 2);  // loaded, and ready
  EXPECT_EQ(k().text(26, 0, 77), "<Ctrl F1>Search <F2>Index listing <F3>Update <F4>Insert <F7>Delete <F9>Repair");
  EXPECT_EQ(k().text(24, 63, 17), std::string(17, ' '));  // the status text is gone again

  // One table per run.
  s().chr('l', kv::display::kCtrl);
  expect_nothing_happens();
  s().chr('m', kv::display::kCtrl);
  expect_nothing_happens();
  s().chr('o', kv::display::kAlt);
  expect_nothing_happens();
}

TEST_F(TableCommands, AllocOnAnExistingTableLoadsIt) {
  write_program({{"FORM"}, {"HALT"}});
  start();
  take_form(1);
  s().chr('m', kv::display::kCtrl);
  ASSERT_TRUE(s().dialog());
  ASSERT_TRUE(s().fill_entry(kPathEntry, "c:\\P.OOP"));
  ASSERT_TRUE(s().click_item(kOpenButton));
  EXPECT_FALSE(s().open_message_box());
  EXPECT_EQ(tbl_loaded, 1);
  EXPECT_EQ(step(2).statement, "HALT");
  EXPECT_EQ(task_mode, 9999);
}

TEST_F(TableCommands, CancelledAllocLeavesOopMode) {
  start();
  take_form(1);
  s().chr('m', kv::display::kCtrl);
  ASSERT_TRUE(s().click_item(114));
  EXPECT_FALSE(s().open_message_box());
  EXPECT_EQ(task_mode, 0);
  EXPECT_EQ(tbl_loaded, 0);
}

TEST_F(TableCommands, LoadBeforeAnyFileAsksForOneAndAClickAsksAgain) {
  start();
  s().chr('l', kv::display::kCtrl);
  expect_box("Point-and-click menu: Table-Alloc.", "Open the .OOP file first.", MB_OK | MB_INFORMATION);
  // AUTO still holds the load command, and the mouse click below brings the same box again without
  // another key.
  EXPECT_EQ(AUTO, IDM_TABLE_LOAD);
  k().click(12, 40);
  expect_box("Point-and-click menu: Table-Alloc.", "Open the .OOP file first.", MB_OK | MB_INFORMATION);
}

TEST_F(TableCommands, LoadWithoutAFormAsksForOne) {
  write_program({{"FORM"}});
  start();
  oop_open("c:\\P.OOP");
  expect_box("Point-and-click menu: File-Form.", "Next....", MB_OK | MB_INFORMATION);
  // Loading needs no form, only data entry does: the table is in memory while the mode stays 0.
  EXPECT_EQ(tbl_loaded, 1);
  EXPECT_EQ(task_mode, 0);
}

TEST_F(TableCommands, ADamagedTableIsReportedAndNotLoaded) {
  write_program({{"FORM"}});
  std::string file = get(kProgram);
  // The element count is read from bytes 68 to 71, low byte first: FF FF FF 7F is 2147483647, far
  // more than the file holds.
  file[68] = file[69] = file[70] = '\xFF';
  file[71] = '\x7F';  // two thousand million elements
  put(kProgram, file);
  start();
  take_form(1);
  oop_open("c:\\P.OOP");
  expect_box("Disk I/O error", "tbl_load() : -1", MB_OK | MB_ERROR);
  // A failed load leaves its status text standing, whereas a good one blanks these 17 cells.
  EXPECT_EQ(k().text(24, 63, 17), "Table loading....");
  EXPECT_EQ(tbl_loaded, 0);
  ASSERT_NE(tbl_list, nullptr);
  EXPECT_EQ(tbl_list->count, 0);
}

// After a damaged table Oop-Open asks for a step file again instead of
// trying the damaged one once more.
TEST_F(TableCommands, AfterADamagedTableOopOpenAsksForAnotherFile) {
  write_program({{"FORM"}, {"HALT"}});
  std::string file = get(kProgram);
  file[68] = file[69] = file[70] = '\xFF';
  file[71] = '\x7F';
  put("BAD.OOP", file);
  start();
  take_form(1);
  oop_open("c:\\BAD.OOP");
  expect_box("Disk I/O error", "tbl_load() : -1", MB_OK | MB_ERROR);
  EXPECT_EQ(task_mode, 9999) << "back in data entry";
  // oop_open asserts that the dialog comes up, so this call also proves that the damaged file's
  // name was dropped.
  oop_open("c:\\P.OOP");
  EXPECT_FALSE(s().open_message_box());
  EXPECT_EQ(tbl_loaded, 1);
  EXPECT_EQ(step(2).statement, "HALT");
}

TEST_F(TableCommands, StoreWritesTheTableAndCanBeRepeated) {
  write_program({{"FORM"}, {"LOAD"}});
  start_with_program();
  ASSERT_EQ(task_mode, 9999);
  s().chr('u', kv::display::kCtrl);
  EXPECT_FALSE(s().open_message_box());
  EXPECT_EQ(get(kProgram).size(), 84u + 111u * 124u);
  // The progress count went over the key help line, which is whole again.
  EXPECT_EQ(k().text(26, 0, 77), "<Ctrl F1>Search <F2>Index listing <F3>Update <F4>Insert <F7>Delete <F9>Repair");

  kv::table::write_step(lst_fetch(tbl_list, 3), {1, 2, 5, "HALT"});
  s().chr('u', kv::display::kCtrl);
  EXPECT_FALSE(s().open_message_box());
  EXPECT_EQ(get(kProgram).substr(84 + 2 * 124 + 48, 4), "HALT");
}

TEST_F(TableCommands, AFailedStoreIsADiskError) {
  write_program({{"FORM"}});
  start_with_program();
  // Armed after the program is loaded, so that the store is what meets the failing write.
  kv::dos::fail_call(kv::dos::Op::write, 3, ERROR_WRITE_FAULT);
  s().chr('u', kv::display::kCtrl);
  expect_box("Disk I/O error", "tbl_store() : -1", MB_OK | MB_ERROR);
  EXPECT_EQ(k().text(24, 64, 16), "Table saving....");
}

TEST_F(TableCommands, StoreAndSourceWithoutATableSaySo) {
  start();
  take_form(1);
  s().chr('u', kv::display::kCtrl);
  expect_box("Point-and-click menu: Oop-Open.", "OOP file is not open yet.", MB_OK | MB_INFORMATION);
  oop_menu("Source...");
  expect_box("Point-and-click menu: Oop-Open.", "OOP file is not open yet.", MB_OK | MB_INFORMATION);
  EXPECT_FALSE(s().dialog());
}

}  // namespace
