// Form-Build: every kind of layout error with its message and the cell the
// cursor lands on, mending a cell and building again, too many key fields,
// the referential form number and its entry.
#include <string>

#include "designer_session.h"
#include "korvane/cells.h"
#include "kv/faults.h"
#include "states_print.h"

namespace {

using namespace designer_test;

using FormBuild = DesignerTest;

constexpr ULONG kError = MB_OK | MB_ERROR;
constexpr ULONG kHint = MB_OK | MB_INFORMATION;
const char *const kType = "Error: different type";
const char *const kMoney = "Format: $$$$.##";
const char *const kDate = "Format: MM/DD/YY";

// One layout mistake and how the build reports it. In `layout` a letter paints a cell of that
// field type, a quoted run is label text and 0 is a NULL cell. `code` is the value expected in
// `errcde`.
struct LayoutCase {
  const char *layout;  // painted on row 1 from column 1
  int code;
  const char *text;
  const char *title;
  ULONG style;
  int col;  // the offending cell on row 1
};

// `col` is counted from the painted string. In "mm'/'dd'/'y" the single y stands in column 7, so
// the missing second year cell is reported at 8. "$$$cc" is reported at 3, the last dollar cell,
// although the first cent cell is in 4.
const LayoutCase kLayoutCases[] = {
    {"aaa'x'", -2, "Point-and-click Form-Field-Alpha (L) or NULL.", kType, kError, 4},
    {"AAA'x'", -3, "Point-and-click Form-Field-Alpha (R) or NULL.", kType, kError, 4},
    {"nnn'x'", -4, "Point-and-click Form-Field-AlpName or NULL or ',' in Text.", kType, kError, 4},
    {"uuu'x'", -5, "Point-and-click Form-Field-Num (L) or NULL.", kType, kError, 4},
    {"UUU'x'", -6, "Point-and-click Form-Field-Num (R) or NULL.", kType, kError, 4},
    {"$$$cc", -7, "Point-and-click Text and type '.'", kMoney, kError, 3},
    {"$$'x'", -8, "Point-and-click Text and type '.'", kMoney, kError, 3},
    {"$$'.'c", -9, "Point-and-click Form-Field-Cent", kMoney, kError, 5},
    {"xxx'x'", -10, "Point-and-click Form-Field-AlpNum", kType, kError, 4},
    {"sss'x'", -11, "Point-and-click Form-Field-ASCII", kType, kError, 4},
    {"m'/'dd'/'yy", -12, "Point-and-click Form-Field-Month", kDate, kHint, 2},
    {"mm'x'dd'/'yy", -13, "Point-and-click Form-Field-Text and type '/' or '-'", kDate, kHint, 3},
    {"mm'-'d'-'yy", -14, "Point-and-click Form-Field-Day", kDate, kHint, 5},
    {"mm'/'dd'/'y", -15, "Point-and-click Form-Field-Year", kDate, kHint, 8},
    {"kkk'x'", -16, "Point-and-click Form-Field-AlpKy (L) or NULL", kType, kError, 4},
    {"KKK'x'", -17, "Point-and-click Form-Field-AlpKy (R) or NULL", kType, kError, 4},
    {"NNN'x'", -18, "Point-and-click Form-Field-AlpNameKy or NULL", kType, kError, 4},
    {"jjj'x'", -19, "Point-and-click Form-Field-NumKy (L) or NULL", kType, kError, 4},
    {"JJJ'x'", -20, "Point-and-click Form-Field-NumKy (R) or NULL", kType, kError, 4},
    {"XXX'x'", -21, "Point-and-click Form-Field-AlNmKy or NULL", kType, kError, 4},
    {"SSS'x'", -22, "Point-and-click Form-Field-ASCII or NULL", kType, kError, 4},
};

class LayoutErrors : public DesignerTest, public ::testing::WithParamInterface<LayoutCase> {};

// The stored form is read before painting and again after the refused build. Equal copies show
// that neither the painting nor the failed check reached the form file.
TEST_P(LayoutErrors, MessageAndTheOffendingCellAndNothingStored) {
  const LayoutCase &c = GetParam();
  start_design();
  const std::string before = stored_form("SHOP.FRM", 1);
  paint(1, 1, c.layout);
  // Counted just before the build, so a higher count afterwards belongs to this message.
  const int bells = s().bells();
  s().chr('b', kCtrl);
  EXPECT_EQ(errcde, c.code);
  expect_box(c.text, c.title, c.style);
  EXPECT_GT(s().bells(), bells);
  s().answer(MBID_OK);
  // The program's own position and the cursor on the screen are checked separately, since the next
  // choice of a field type acts on the cell they point at.
  EXPECT_EQ(cur_row, 1);
  EXPECT_EQ(cur_col, c.col);
  EXPECT_EQ(k().cursor().row, 1);
  EXPECT_EQ(k().cursor().col, c.col);
  EXPECT_EQ(stored_form("SHOP.FRM", 1), before);
}

// Test names may not contain a minus sign, so code -2 becomes "code2". The codes must stay
// distinct or two cases would get the same name.
INSTANTIATE_TEST_SUITE_P(EachCode, LayoutErrors, ::testing::ValuesIn(kLayoutCases),
                         [](const auto &info) { return "code" + std::to_string(-info.param.code); });

TEST_F(FormBuild, MendingTheOffendingCellThenACleanBuild) {
  start_design();
  // Date fills columns 1 to 4, the date field 5 to 12, the NULL cell 13 and the three alpha cells
  // 14 to 16. The label x that breaks the run is therefore in column 17.
  paint(1, 1, "'Date'mm'/'dd'/'yy0aaa'x'");
  s().chr('b', kCtrl);
  EXPECT_EQ(box().text, "Point-and-click Form-Field-Alpha (L) or NULL.");
  s().answer(MBID_OK);
  // Fatal on failure, because the type chosen next goes into whatever cell the cursor is on.
  ASSERT_EQ(cur_col, 17);
  // Form-Field after a layout error puts the chosen type into the cell
  // under the cursor.
  choose(type_button('a'), kTypeText);
  EXPECT_EQ(errcde, 0);
  // Rows in `wbuf` are 79 cells wide, so row 1, column 17 is 79 + 17. Rows in the form file take
  // 80 bytes, hence the 80 + 1 for the label below.
  EXPECT_EQ(static_cast<unsigned char>(wbuf[79 + 17]), FLD_ALPHA_L);
  // The mended cell extends the alpha run to column 17, and the run still needs a NULL cell after
  // it, now in column 18.
  go(1, 18);
  choose(kNullType);
  end_of_data();
  s().type("01");
  s().chr('b', kCtrl);
  decline_files();
  const std::string form = stored_form("SHOP.FRM", 1);
  EXPECT_EQ(form.substr(80 + 1, 4), "Date");
  EXPECT_EQ(stored_cell(form, 1, 14), FLD_ALPHA_L);
  EXPECT_EQ(stored_cell(form, 1, 17), FLD_ALPHA_L);
  EXPECT_EQ(stored_cell(form, 1, 18), CELL_NULL);
}

// A form that cannot be stored is told, not taken into use.
TEST_F(FormBuild, AFailedWriteOfTheFormIsTold) {
  start_design();
  paint(1, 1, "aaa0");
  end_of_data();
  s().type("01");
  const std::string before = stored_form("SHOP.FRM", 1);
  // Armed directly before Ctrl+B, so that the first open counted is one made by the build. The
  // copy in `before` has already been read by then.
  kv::dos::fail_call(kv::dos::Op::open, 1, ERROR_ACCESS_DENIED);
  s().chr('b', kCtrl);
  expect_box("Disk I/O error.", "form_wr() : -1", MB_OK | MB_ERROR);
  s().answer(MBID_OK);
  EXPECT_FALSE(s().open_message_box());  // no offer to create files
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kDesigning);
  EXPECT_EQ(stored_form("SHOP.FRM", 1), before);
}

TEST_F(FormBuild, AKeyFieldWiderThanAnIndexKey) {
  start_design();
  // The key cells fill columns 1 to 78, and the cursor is expected on the last of them.
  paint(1, 1, std::string(78, 'k') + "0");
  s().chr('b', kCtrl);
  expect_box(LAYOUT_KEY_TOO_WIDE_TEXT, LAYOUT_KEY_TOO_WIDE_TITLE, kError);
  s().answer(MBID_OK);
  EXPECT_EQ(cur_row, 1);
  EXPECT_EQ(cur_col, 78);
}

TEST_F(FormBuild, TwentyOneKeyFieldsAreStoredButGetNoFiles) {
  start_design();
  std::string keys;
  // Each pass adds a one-cell key and its NULL cell, so key n, counted from 0, stands in column 1
  // + 2n. The 21st is in column 41, the cell looked up in the stored form at the end.
  for (int n = 0; n < 21; ++n) keys += "k0";
  paint(1, 1, keys);
  s().chr('b', kCtrl);
  expect_box("Point-and-click Form-Field-Text to delete fews.", "Error: Too many indexes.", MB_CANCEL | MB_ERROR);
  s().answer(MBID_CANCEL);
  // Positive, unlike the negative codes of the layout errors: the form itself is accepted and
  // stored, and just the step to its files is held back.
  EXPECT_EQ(errcde, 1);
  EXPECT_EQ(cur_row, 1);
  EXPECT_FALSE(s().open_message_box());  // no files are opened or created
  EXPECT_EQ(korvane::mode(), korvane::TaskMode::kDesigning);
  const std::string form = stored_form("SHOP.FRM", 1);
  EXPECT_EQ(stored_cell(form, 1, 41), FLD_ALPKY_L);
}

TEST_F(FormBuild, MissingReferentialNumberIsAskedForAndTheFormStored) {
  start_design();
  paint(1, 1, "aaa0'x'");
  end_of_data();
  // Columns 1 to 3 are alpha, 4 is NULL and 5 holds the label x, so the end-of-data mark 0x15
  // lands on the label's cell.
  EXPECT_EQ(wdbuf[79 + 5], 0x15);  // the label cell before the cursor
  s().chr('b', kCtrl);
  expect_box("Enter the referential form number.", "Relational record", MB_ENTER | MB_INFORMATION);
  EXPECT_EQ(k().text(23, 76, 3), ">__");
  EXPECT_EQ(k().cell(23, 76).fg, rgb(CLR_WHITE));
  s().answer(MBID_ENTER);
  // Stored, and on to its files.
  EXPECT_EQ(stored_cell(stored_form("SHOP.FRM", 1), 1, 1), FLD_ALPHA_L);
  decline_files();
}

TEST_F(FormBuild, ASingleDigitIsStoredWithALeadingZero) {
  start_design();
  paint(1, 1, "aaa0'x'");
  end_of_data();
  s().chr('5');
  s().chr('b', kCtrl);
  decline_files();
  // The two digits sit in row 23, columns 77 and 78, which is offset 23 * 80 + 77 = 1917 of the
  // stored form.
  EXPECT_EQ(stored_form("SHOP.FRM", 1).substr(23 * 80 + 77, 2), "05");
}

// The referential form number typed when creating the files of a form
// without key fields finds it missing: the ready state asks for it.
TEST_F(FormBuild, ReferentialNumberEntry) {
  start_design();
  paint(1, 1, "aaa0'x'");
  end_of_data();
  s().chr('b', kCtrl);
  s().answer(MBID_ENTER);  // "Enter the referential form number."
  s().answer(MBID_YES);    // "Primary index system does not exist. Create it ?"
  s().fill_entry(kPath, "rel.dat");
  s().click_item(kCreate);  // the set file
  expect_box("Enter the referential form number.", "Relational record", MB_ENTER | MB_INFORMATION);
  s().answer(MBID_ENTER);
  // These must hold before typing goes on, since the keys below are meant for the number entry and
  // not for a field of the form.
  ASSERT_EQ(korvane::mode(), korvane::TaskMode::kReady);
  ASSERT_EQ(korvane::reference_prompt(), korvane::ReferencePrompt::kMissing);
  ASSERT_TRUE(korvane::typing_reference_number());
  EXPECT_EQ(cur_row, 23);
  EXPECT_EQ(cur_col, 77);

  // The second digit completes the number and brings up the check without Enter. A refusal blanks
  // both cells, on the screen and in `wbuf`, and puts the cursor back on the first.
  s().type("17");
  expect_box("Reference no. > 16 or zero.", "Error:", MB_CANCEL | MB_ERROR);
  s().answer(MBID_CANCEL);
  EXPECT_EQ(k().text(23, 77, 2), "  ");
  EXPECT_EQ(k().cell(23, 77).bg, rgb(CLR_DARKCYAN));
  EXPECT_EQ(wbuf[REFERENCE_CELL], ' ');
  EXPECT_EQ(wbuf[REFERENCE_CELL + 1], ' ');
  EXPECT_EQ(cur_col, 77);

  s().key(Key::Enter);  // nothing typed yet: nothing happens
  EXPECT_FALSE(s().open_message_box());
  s().chr('0');
  EXPECT_EQ(cur_col, 78);
  s().key(Key::Enter);  // "0" is "00"
  expect_box("Reference no. > 16 or zero.", "Error:", MB_CANCEL | MB_ERROR);
  s().answer(MBID_CANCEL);

  s().chr('7');
  s().key(Key::Enter);  // "07": stored, and opening goes on
  EXPECT_EQ(stored_form("SHOP.FRM", 1).substr(23 * 80 + 77, 2), "07");
}

}  // namespace
