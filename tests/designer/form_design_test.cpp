// Designing a form as a user does: the grid of Form-Create, label text,
// every field type painted with Form-Field and "Set", NULL cells,
// End-of-data with the referential form number, and the built form as it
// lands in the form file.
#include <string>

#include "designer_session.h"
#include "korvane/cells.h"
#include "states_print.h"

namespace {

using namespace designer_test;

using FormDesign = DesignerTest;

TEST_F(FormDesign, FileNewAndTheDesignGrid) {
  s().chr('n', kCtrl);  // no form file yet
  expect_box("Open Form file first.", "Point-and-click File-Open menu bar.", MB_OK | MB_INFORMATION);
  s().answer(MBID_OK);
  s().chr('c', kCtrl);
  expect_box("Form file is not opened.", "Point-and-click File-Open menu bar.", MB_OK | MB_INFORMATION);
  s().answer(MBID_OK);
  s().chr('b', kCtrl);
  expect_box("Form file is not opened.", "Point-and-click File-Open menu bar.", MB_OK | MB_INFORMATION);
  s().answer(MBID_OK);

  create_form_file();
  s().chr('b', kCtrl);  // Form-Build right after File-Open
  expect_box("Create and set field types first.", "Point-and-click Form-Create-Field.", MB_OK | MB_INFORMATION);
  s().answer(MBID_OK);

  s().chr('n', kCtrl);
  expect_box("Create a new form ?", "Form file is opened.", MB_YESNO | MB_QUERY);
  s().answer(MBID_YES);
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kUnprotected);
  s().chr('c', kCtrl);
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kDesigning);
  EXPECT_EQ(step_code, -1);
  EXPECT_EQ(k().text(0, 0, 80), "0...+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8");
  EXPECT_EQ(k().cell(0, 0).fg, rgb(CLR_WHITE));
  EXPECT_EQ(k().cell(0, 0).bg, rgb(CLR_DARKCYAN));
  EXPECT_EQ(k().text(1, 0, 1), "1");
  EXPECT_EQ(k().text(9, 0, 1), "9");
  EXPECT_EQ(k().text(10, 0, 2), "10");
  EXPECT_EQ(k().text(23, 0, 2), "23");
  EXPECT_EQ(k().text(23, 76, 3), ">__");
  EXPECT_EQ(k().cell(23, 76).fg, rgb(CLR_RED));
  EXPECT_EQ(k().cursor().row, 1);
  EXPECT_EQ(k().cursor().col, 1);
  EXPECT_EQ(wbuf[REFERENCE_CELL], ' ');  // no digit there: both cells become blanks
  EXPECT_EQ(wbuf[REFERENCE_CELL + 1], ' ');
}

TEST_F(FormDesign, LabelAndEveryFieldTypeThenACleanBuild) {
  start_design();
  paint(1, 1, "'Name:'kkkkkkkkkk0' No:'JJJJJ0");
  paint(2, 1, "'Alpha'aaaa0AAAA0' Who'nnn','nnn0");
  paint(3, 1, "'Num'uuu0UUU0' Code'xxxx0' Note'ssss0");
  paint(4, 1, "'Price'$$$$'.'cc0' Due'mm'/'dd'/'yy0");
  paint(5, 1, "'Keys'KKK0NNN','NN0jjj0XXX0SSS0");
  end_of_data();
  EXPECT_EQ(cur_row, 23);
  EXPECT_EQ(cur_col, 77);
  EXPECT_EQ(errcde, 1);
  EXPECT_EQ(wdbuf[5 * 79 + 27], 0x15);  // in the NULL cell after the last field
  s().type("01");
  EXPECT_EQ(k().text(23, 76, 3), ">01");

  // Painted cells on screen: key fields black on cyan, others black on white.
  EXPECT_EQ(k().cell(1, 7).bg, rgb(CLR_CYAN));
  EXPECT_EQ(k().cell(2, 6).bg, rgb(CLR_WHITE));
  EXPECT_EQ(k().cell(2, 6).fg, rgb(CLR_BLACK));
  EXPECT_EQ(k().text(1, 1, 5), "Name:");
  EXPECT_EQ(k().cell(1, 1).fg, rgb(CLR_DARKBLUE));

  s().chr('b', kCtrl);
  decline_files();
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kReady);
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kProtected);  // the built form is in data entry
  EXPECT_EQ(k().cursor().row, 1);                            // on its first field
  EXPECT_EQ(k().cursor().col, 6);
  const std::string form = stored_form("SHOP.FRM", 1);
  ASSERT_EQ(form.size(), 1920u);
  EXPECT_EQ(form.substr(80 + 1, 5), "Name:");
  for (int c = 6; c <= 15; ++c) EXPECT_EQ(stored_cell(form, 1, c), FLD_ALPKY_L) << c;
  EXPECT_EQ(stored_cell(form, 1, 16), CELL_NULL);
  EXPECT_EQ(stored_cell(form, 1, 21), FLD_NUMKY_R);
  struct Expect {
    int row, col;
    unsigned char code;
  } cells[] = {
      {2, 6, FLD_ALPHA_L},  {2, 11, FLD_ALPHA_R}, {2, 20, FLD_ALPNAME}, {2, 23, ','},          {2, 24, FLD_ALPNAME},
      {3, 4, FLD_NUM_L},    {3, 8, FLD_NUM_R},    {3, 17, FLD_ALPNUM},  {3, 27, FLD_ASCII},    {4, 6, FLD_DOLLAR},
      {4, 10, '.'},         {4, 11, FLD_CENT},    {4, 12, FLD_CENT},    {4, 18, FLD_MONTH},    {4, 20, '/'},
      {4, 21, FLD_DAY},     {4, 24, FLD_YEAR},    {5, 5, FLD_ALPKY_R},  {5, 9, FLD_ALPNAMEKY}, {5, 12, ','},
      {5, 16, FLD_NUMKY_L}, {5, 20, FLD_ALNMKY},  {5, 24, FLD_ASCIIKY}, {5, 27, CELL_NULL},
  };
  for (const Expect &e : cells) EXPECT_EQ(stored_cell(form, e.row, e.col), e.code) << e.row << "," << e.col;
  EXPECT_EQ(form.substr(23 * 80 + 77, 2), "01");
  // Byte 79 of a stored row repeats cell (r + 1, 0).
  EXPECT_EQ(stored_cell(form, 0, 79), stored_cell(form, 1, 0));
}

TEST_F(FormDesign, NullTurnsAFieldCellBackIntoALabel) {
  start_design();
  paint(1, 1, "aaaa");
  go(1, 2);
  choose(kNullType);  // the cell under the cursor becomes NULL at once
  EXPECT_EQ(wbuf[79 + 2], CELL_NULL);
  EXPECT_EQ(cur_col, 3);
  s().chr('z');  // with NULL chosen a key is label text
  EXPECT_EQ(wbuf[79 + 3], 'z');
  EXPECT_EQ(k().text(1, 3, 1), "z");
  EXPECT_EQ(k().cell(1, 3).bg, rgb(CLR_DARKCYAN));
  EXPECT_EQ(static_cast<unsigned char>(wbuf[79 + 4]), FLD_ALPHA_L);
}

// The Field types dialog shows the type the next cells get: before any
// choice its first button, Alpha (L), which Set then paints with; later the
// type chosen last. The focus stands on the chosen button.
TEST_F(FormDesign, FieldTypesOpensWithTheTypeThatSetPaints) {
  const auto chosen = [&] {
    std::string checked, focused;
    const auto d = s().dialog();
    for (const auto &item : d->items) {
      if (item.checked) checked += item.text;
      if (item.focused) focused += item.text;
    }
    return checked + "|" + focused;
  };
  start_design();
  s().chr('f', kCtrl);
  ASSERT_TRUE(s().dialog());
  EXPECT_EQ(chosen(), "Alpha (L)|Alpha (L)");
  s().key(Key::Enter);  // Set, the default button
  ASSERT_FALSE(s().dialog());
  s().key(Key::Space);
  EXPECT_EQ(static_cast<unsigned char>(wbuf[79 + 1]), FLD_ALPHA_L);
  choose(type_button('U'));
  s().chr('f', kCtrl);
  ASSERT_TRUE(s().dialog());
  EXPECT_EQ(chosen(), "Num (R)|Num (R)");
  s().key(Key::Enter);
  s().key(Key::Space);
  EXPECT_EQ(static_cast<unsigned char>(wbuf[79 + 2]), FLD_NUM_R);
}

TEST_F(FormDesign, FormCreateKeepsDigitsOfTheReferentialNumber) {
  create_form_file();
  s().chr('n', kCtrl);
  s().answer(MBID_YES);
  wbuf[REFERENCE_CELL] = '0';
  wbuf[REFERENCE_CELL + 1] = '3';
  s().chr('c', kCtrl);
  EXPECT_EQ(wbuf[REFERENCE_CELL], '0');
  EXPECT_EQ(wbuf[REFERENCE_CELL + 1], '3');
}

TEST_F(FormDesign, FormOptionListsTheFormsAgain) {
  start_design();
  paint(1, 1, "aaa0");
  s().chr('p', kCtrl);
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kFormList);
  EXPECT_EQ(kv::screen_mode(), kv::ScreenMode::kMenu);
  EXPECT_EQ(FPT, 0);
  EXPECT_EQ(k().text(1, 28, 15), "DIRECTORY/FILES");
  EXPECT_EQ(k().cursor().row, 3);
  EXPECT_EQ(k().cursor().col, 16);
}

}  // namespace
