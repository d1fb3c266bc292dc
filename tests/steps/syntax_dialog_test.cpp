// The Syntax dialog (Alt+4) over a loaded table: statements taken from the
// buttons and fields, the sequencing rules with their messages, the number
// checks, and the step records written.
#include "steps_fixture.h"

namespace {

using namespace steps_test;

// Control ids of the dialog.
enum : USHORT {
  // The Button ids, the two comment marks and kEnter and kCancel go to click_item, the Field ids
  // to fill_entry. Entry uses 0 for "none", so no id here may be 0.
  kFormButton = 331,
  kLoadButton = 332,
  kStoreButton = 334,
  kAddButton = 336,
  kMultiplyButton = 338,
  kPercentField = 341,
  kEqButton = 342,
  kGtButton = 344,
  kIffField = 349,
  kGetButton = 352,
  kClsButton = 357,
  kPrinterButton = 358,
  kSpaceField = 363,
  kCommentStart = 365,
  kCommentEnd = 366,
  kDueField = 369,
  kGotoField = 371,
  kGosubField = 373,
  kReturnButton = 374,
  kTextField = 384,
  kEnter = 381,
  kCancel = 382,
};

// One statement as the user enters it: the cell first, then a button
// and/or a typed field.
struct Entry {
  // The defaults let a case name only what it needs: {kStoreButton} is a button alone on the Qty
  // cell, {0, kIffField, "3"} a typed field with no button.
  Entry(USHORT b = 0, USHORT f = 0, std::string t = "", Cell a = kQty)
      : button(b), field(f), typed(std::move(t)), at(a) {}
  USHORT button;
  USHORT field;
  std::string typed;
  Cell at;
};

class SyntaxDialog : public StepsTest {
 protected:
  void SetUp() override {
    StepsTest::SetUp();
    start_with({});
  }
  // Opens the dialog at the entry's cell and presses Enter.
  void enter(const Entry &e) {
    cur_row = e.at.row;
    cur_col = e.at.col;
    oop_syntax();
    ASSERT_TRUE(s().dialog());
    ASSERT_EQ(s().dialog()->title, "Syntax");
    if (e.button != 0) {
      ASSERT_TRUE(s().click_item(e.button));
    }
    if (e.field != 0) {
      ASSERT_TRUE(s().fill_entry(e.field, e.typed));
    }
    ASSERT_TRUE(s().click_item(kEnter));
  }
  // Enters statements that must all be accepted.
  void accepted(const std::vector<Entry> &entries) {
    for (const Entry &e : entries) {
      enter(e);
      ASSERT_TRUE(no_box()) << s().open_message_box()->text;
      ASSERT_FALSE(s().dialog());
    }
  }
  std::string checked_button() {
    const auto dialog = s().dialog();
    if (!dialog) return "(no dialog)";
    for (const auto &item : dialog->items)
      if (item.checked) return item.text;
    return "";
  }
  std::string focused_item() {
    const auto dialog = s().dialog();
    if (!dialog) return "(no dialog)";
    for (const auto &item : dialog->items)
      if (item.focused) return item.text;
    return "";
  }
  static std::string text_of(int n) {
    const char *payload = tbl_element(n);
    const char *text = payload + (TBL_STATEMENT_AT - TBL_PAYLOAD_AT);
    return std::string(text, strnlen(text, TBL_STATEMENT_BYTES));
  }
};

TEST_F(SyntaxDialog, SequencingRulesAndTheirMessages) {
  const Entry form{kFormButton}, load{kLoadButton}, printer{kPrinterButton};
  struct Case {
    // Statements that must be accepted first to bring the dialog to the state in which the next
    // one breaks a rule.
    std::vector<Entry> before;
    Entry refused;
    // An empty text marks a case that must be accepted instead of refused.
    const char *text, *title;
  };
  const std::vector<Case> cases = {
      {{}, load, "FORM before LOAD/FLOAT or others.", "Error:"},
      {{}, {kGetButton, 0, "", {11, 5}}, "FORM before SEARCH or GET.", "Error:"},
      {{}, printer, "FORM before PRINTER.", "Error:"},
      {{form}, {kStoreButton}, "+,-,*,/,EQ,NE,GT,LT,GE,LE,% before STORE.", "Error:"},
      {{form}, {kAddButton}, "LOAD/FLOAT before +-*/,EQ,NE,GT,LT,GE,LE.", "Error:"},
      {{form}, {0, kIffField, "3"}, "EQ,NE,GT,LT,GE,LE before IFF.", "Error:"},
      {{form}, {kReturnButton}, "GOSUB n before RETURN.", "Error:"},
      {{form, {0, kGosubField, "5"}}, {0, kGosubField, "6"}, "RETURN after GOSUB.", "Error: Already called GOSUB."},
      {{form}, {0, kSpaceField, "3"}, "PRINTER before SPACE n.", "Error:"},
      {{form}, {kCommentStart}, "PRINTER before /*", "Error:"},
      {{form, printer}, {kCommentEnd}, "/* before */", "Error:"},
      {{form, printer, {kCommentStart}}, {kClsButton}, "Without closing */", "Missing:"},
      {{form, printer, {kCommentStart}}, form, "Already openned /*", "Error:"},
      {{form}, {0, kTextField, "a note"}, "Command after /*", "Error:"},
      {{form, load}, {0, kPercentField, "5"}, "", ""},  // accepted: a percentage after LOAD
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(n);
    // Each case starts as an empty program by resetting the two counters. The test doesn't clear
    // the records themselves, so the checks below compare step_count and not the stored text.
    step_count = 0;
    step_code = 0;
    accepted(cases[n].before);
    const int before = step_count;
    enter(cases[n].refused);
    if (*cases[n].text == '\0') {
      EXPECT_TRUE(no_box());
      EXPECT_EQ(step_count, before + 1);
      continue;
    }
    const auto b = box();
    EXPECT_EQ(b.text, cases[n].text);
    EXPECT_EQ(b.title, cases[n].title);
    EXPECT_EQ(b.style, static_cast<ULONG>(MB_OK | MB_ERROR));
    EXPECT_EQ(step_count, before) << "nothing stored";
    ASSERT_TRUE(s().dialog()) << "a fresh dialog to pick another statement";
    // The dialog has to be closed here, since the next case opens its own through enter.
    ASSERT_TRUE(s().click_item(kCancel));
  }
}

TEST_F(SyntaxDialog, AProgramIsWrittenStepByStepWithItsCells) {
  // The order satisfies the sequencing rules: FORM first, LOAD ahead of the arithmetic and again
  // ahead of the comparisons, and a comparison before IFF.
  accepted({{kFormButton},
            {kLoadButton, 0, "", kBig},
            {kAddButton, 0, "", kFour},
            {kMultiplyButton, 0, "", kFour},
            {kStoreButton, 0, "", kTotal},
            {kLoadButton, 0, "", kBig},
            {kEqButton, kTextField, "  100 and more", kBig},
            {kGtButton, kTextField, " -5.25", kBig},
            {0, kIffField, "12"},
            {0, kGotoField, "1"}});
  EXPECT_EQ(step_count, 10);
  // Typed numbers are cut down to the number itself: "  100 and more" under EQ is stored as "==
  // 100", and " -5.25" under GT as "> -5.25".
  const std::vector<std::string> texts = {"FORM", "LOAD",   "+",       "*",      "STORE",
                                          "LOAD", "== 100", "> -5.25", "IFF 12", "GOTO 1"};
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(text_of(static_cast<int>(i) + 1), texts[i]) << i + 1;
  // Called for its side effect: the loop left tbl_current on step 10, and the record checked next
  // is step 5, the STORE entered on the Total cell.
  tbl_element(5);
  EXPECT_EQ(tbl_current[TBL_FORM_AT], 1);
  EXPECT_EQ(tbl_current[TBL_ROW_AT], kTotal.row);
  EXPECT_EQ(tbl_current[TBL_COL_AT], kTotal.col);
  EXPECT_EQ(step_code, 18);
}

TEST_F(SyntaxDialog, NumberChecksKeepTheDialogOpen) {
  struct Case {
    std::vector<Entry> before;
    Entry checked;
    const char *text, *title;
  };
  const Entry form{kFormButton}, printer{kPrinterButton};
  // The numeric cases lie one past their limit, such as 111 where 110 is the highest statement
  // number; "1x" fails as text before any limit matters.
  const std::vector<Case> cases = {
      {{form, {kLoadButton}, {kEqButton, kTextField, "1"}},
       {0, kIffField, "111"},
       "Statement no. out of range.",
       "Error: > 110"},
      {{form}, {0, kGotoField, "1x"}, "Invalid number.", "Error: non-numeric type."},
      {{form}, {0, kDueField, "61", kDate}, "Due day out of limit.", "Error: > 60 days."},
      {{form, printer}, {0, kSpaceField, "80"}, "Out of limit.", "Error: > 79."},
      {{form, {kLoadButton}}, {0, kPercentField, "101"}, "Invalid percentage.", "Error:"},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(n);
    step_count = 0;
    step_code = 0;
    accepted(cases[n].before);
    const int before = step_count;
    enter(cases[n].checked);
    // These boxes offer Cancel where the sequencing errors offer OK, so the answer has to be
    // MBID_CANCEL.
    const auto b = box(MBID_CANCEL);
    EXPECT_EQ(b.text, cases[n].text);
    EXPECT_EQ(b.title, cases[n].title);
    EXPECT_EQ(b.style, static_cast<ULONG>(MB_CANCEL | MB_ERROR));
    EXPECT_EQ(step_count, before);
    ASSERT_TRUE(s().dialog()) << "the same dialog, with its input";
    ASSERT_TRUE(s().click_item(kCancel));
  }
  // The limits themselves are accepted.
  step_count = 0;
  step_code = 0;
  // DUE is entered on the date field, because on another kind of field it would be refused for its
  // cell and not its number.
  accepted({form, printer, {0, kSpaceField, "79"}, {0, kDueField, "60", kDate}});
  EXPECT_EQ(text_of(3), "SPACE 79");
  EXPECT_EQ(text_of(4), "DUE 60");
}

TEST_F(SyntaxDialog, DueOnAnotherFieldClosesTheDialog) {
  accepted({{kFormButton}});
  // Qty is a plain number field, not a date. Unlike a number out of range, this can't be mended by
  // retyping, and the dialog is gone after the box.
  enter({0, kDueField, "5", kQty});
  const auto b = box();
  EXPECT_EQ(b.text, "Wrong field.");
  EXPECT_FALSE(s().dialog());
  EXPECT_EQ(step_count, 1);
}

TEST_F(SyntaxDialog, TheLastStepOfTheTableEndsEntry) {
  accepted({{kFormButton}});
  // Setting the counter stands in for entering 110 statements; the next entry finds no step left.
  step_count = 110;
  enter({kLoadButton});
  const auto b = box();
  EXPECT_EQ(b.text, "Point-and-click menu: Table-Store.");
  EXPECT_EQ(b.title, "End-of-OOP file.");
  EXPECT_EQ(b.style, static_cast<ULONG>(MB_OK | MB_INFORMATION));
  EXPECT_EQ(text_of(110), "") << "nothing stored";
}

}  // namespace

namespace {

TEST_F(SyntaxDialog, ModifyRewritesTheChosenStepWithoutTheRules) {
  // put_program writes the records directly and leaves step_count alone, so no sequencing rule
  // sees these steps.
  put_program({{1, kQty, "FORM"}, {1, kQty, "LOAD"}, {1, kQty, "STORE"}});
  s().chr('p', kv::display::kAlt);  // Oop > Source...
  // The menu item is looked up on the screen, so the click doesn't depend on its position in the
  // menu.
  const auto item = k().find("Source...");
  ASSERT_TRUE(item);
  s().click(item->row, item->col);
  ASSERT_TRUE(s().dialog());
  ASSERT_TRUE(s().fill_entry(402, "2"));  // Step #
  ASSERT_TRUE(s().click_item(407));       // Modify
  EXPECT_EQ(box().title, "To modify Step # 2");
  ASSERT_FALSE(s().dialog());
  enter({kAddButton, 0, "", kBig});  // "+" right after FORM: no rule applies
  EXPECT_TRUE(no_box());
  EXPECT_EQ(text_of(2), "+");
  EXPECT_EQ(text_of(3), "STORE");
  // text_of(3) moved tbl_current on, so step 2 is selected again. Its row must now be 3, from
  // kBig, instead of the 2 it was put in with.
  tbl_element(2);
  EXPECT_EQ(tbl_current[TBL_ROW_AT], kBig.row);
  enter({kReturnButton});  // Modify mode has ended: the rules apply again
  EXPECT_EQ(box().text, "GOSUB n before RETURN.");
  ASSERT_TRUE(s().click_item(kCancel));
}

}  // namespace

namespace {

// Esc leaves the dialog as Cancel does: nothing is entered, and the next
// key reaches the form again.
TEST_F(SyntaxDialog, EscClosesTheDialogLikeCancel) {
  cur_row = kQty.row;
  cur_col = kQty.col;
  oop_syntax();
  ASSERT_TRUE(s().dialog());
  // A statement is chosen first so that Esc has something to discard.
  ASSERT_TRUE(s().click_item(kFormButton));
  s().key(Key::Esc);
  EXPECT_FALSE(s().dialog()) << "Esc left the Syntax dialog open";
  EXPECT_TRUE(no_box());
  EXPECT_EQ(step_count, 0);
  EXPECT_EQ(text_of(1), "");
}

// The dialog opens with the percentage chosen and the focus on its button,
// so Enter takes what the dialog shows: a percentage, whose number is still
// to be typed.
TEST_F(SyntaxDialog, OpensWithThePercentageChosenAndTheFocusOnIt) {
  accepted({{kFormButton}, {kLoadButton, 0, "", kBig}});
  cur_row = kFour.row;
  cur_col = kFour.col;
  oop_syntax();
  ASSERT_TRUE(s().dialog());
  EXPECT_EQ(checked_button(), "%");
  EXPECT_EQ(focused_item(), "%");
  s().key(Key::Enter);
  const auto box = s().open_message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Invalid percentage.");
  EXPECT_EQ(box->title, "Error: non-numeric type.");
  ASSERT_TRUE(s().answer(MBID_CANCEL));
  ASSERT_TRUE(s().dialog()) << "a number check leaves the dialog open";
  ASSERT_TRUE(s().fill_entry(kPercentField, "15"));
  s().key(Key::Enter);
  EXPECT_TRUE(no_box());
  EXPECT_EQ(text_of(3), "%15");
}

// Without a mouse the statements are chosen with the arrow keys: they run
// through every statement button, past the entry fields between them, and
// the button the focus stands on is the one chosen.
TEST_F(SyntaxDialog, ArrowKeysReachEveryStatementButton) {
  accepted({{kFormButton}, {kLoadButton, 0, "", kBig}});
  cur_row = kFour.row;
  cur_col = kFour.col;
  oop_syntax();
  ASSERT_TRUE(s().dialog());
  // From "%": DUE and then "+".
  for (int i = 0; i < 2; ++i) s().key(Key::Right);
  EXPECT_EQ(checked_button(), "+");
  EXPECT_EQ(focused_item(), "+");
  s().key(Key::Enter);
  EXPECT_TRUE(no_box());
  EXPECT_EQ(text_of(3), "+");
  // And back the other way: "%", STORE, FLOAT, LOAD, FORM, and Left from
  // FORM wraps to the last button, "*/".
  oop_syntax();
  ASSERT_TRUE(s().dialog());
  for (int i = 0; i < 4; ++i) s().key(Key::Left);
  EXPECT_EQ(checked_button(), "FORM");
  s().key(Key::Left);
  EXPECT_EQ(checked_button(), "*/");
  s().key(Key::Esc);
}

}  // namespace
