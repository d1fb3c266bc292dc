// The Syntax dialog's procedure: the buttons choose a statement, Enter
// takes it from the fields, checks it and stores it.
#include <iterator>
#include <string>

#include "entry/entry.h"
#include "kv/dialogs/dialog_support.h"
#include "kv/dialogs/radio_groups.h"
#include "korvane/screen.h"
#include "steps/step_record.h"
#include "steps/syntax_entry.h"
#include "steps/syntax_ids.h"
#include "steps/syntax_rules.h"

namespace korvane::steps {

using namespace kv::dialogs;

namespace {

// The dialog's result when a sequencing rule refused the statement.
constexpr ULONG kPickAgain = 100;

struct ButtonKind {
  USHORT id;
  Kind kind;
};

// IFF, SPACE, GOTO, GOSUB and comment text have no row because they have no radio button; they
// come from the entry fields. A new button needs a row, or its click is ignored and Enter takes it
// for the percentage.
constexpr ButtonKind kButtons[] = {
    {SYN_FORM, Kind::form},
    {SYN_LOAD, Kind::load},
    {SYN_FLOAT, Kind::float_},
    {SYN_STORE, Kind::store},
    {SYN_ADD, Kind::add},
    {SYN_SUBTRACT, Kind::subtract},
    {SYN_MULTIPLY, Kind::multiply},
    {SYN_DIVIDE, Kind::divide},
    {SYN_EQ, Kind::equal},
    {SYN_NE, Kind::not_equal},
    {SYN_GT, Kind::greater},
    {SYN_GE, Kind::greater_equal},
    {SYN_LT, Kind::less},
    {SYN_LE, Kind::less_equal},
    {SYN_SEARCH, Kind::search},
    {SYN_GET, Kind::get},
    {SYN_INSERT, Kind::insert},
    {SYN_UPDATE, Kind::update},
    {SYN_DELETE, Kind::delete_},
    {SYN_CLOSE, Kind::close},
    {SYN_CLS, Kind::cls},
    {SYN_PRINTER, Kind::printer},
    {SYN_FF, Kind::form_feed},
    {SYN_LF, Kind::line_feed},
    {SYN_CR, Kind::carriage_return},
    {SYN_PRINT, Kind::print},
    {SYN_COMMENT_START, Kind::comment_start},
    {SYN_COMMENT_END, Kind::comment_end},
    {SYN_DUE_BUTTON, Kind::due},
    {SYN_RETURN, Kind::return_},
    {SYN_HALT, Kind::halt},
    {SYN_MOVE, Kind::move},
    {SYN_TO, Kind::to},
    {SYN_STRCMP, Kind::strcmp},
    {SYN_WITH, Kind::with},
    {SYN_PERCENT_BUTTON, Kind::percent},
};

// Null for an id outside the table; both callers depend on that.
const ButtonKind *button(USHORT id) {
  for (const ButtonKind &b : kButtons)
    if (b.id == id) return &b;
  return nullptr;
}

// The statement of the chosen button.
Kind selected_statement(HWND dlg) {
  const ButtonKind *b = button(checked_radio(dlg, SYN_FORM));
  return b != nullptr ? b->kind : Kind::percent;
}

std::string item_text(HWND dlg, USHORT id) {
  // Zero-filled, so a query that writes nothing gives an empty string.
  char text[64] = {};
  WinQueryDlgItemText(dlg, id, sizeof text, text);
  return text;
}

// Runs at the click, before Enter. SEARCH or GET is kept in the entry state, which outlives the
// dialog, so the choice is still there when INSERT is picked afterwards.
void choose(HWND dlg, const ButtonKind &b) {
  // After "/*" these buttons keep the comment open instead.
  const bool opens_comment =
      b.kind == Kind::form || b.kind == Kind::load || b.kind == Kind::float_ || b.kind == Kind::close;
  // Moves the mark off the clicked button, so that selected_statement later finds comment_start.
  if (opens_comment && step_code == kCommentStart) check_radio(dlg, SYN_COMMENT_START);
  if (b.kind == Kind::search) entry_state().choice = RecordChoice::search;
  if (b.kind == Kind::get) entry_state().choice = RecordChoice::get;
}

void show(HWND dlg, const Check &c) { WinMessageBox(HWND_DESKTOP, dlg, c.text.c_str(), c.title.c_str(), 0, c.style); }

// The form's own two-digit number, as the step's form.
int form_on_screen() {
  const int own = entry::own_number();
  return own < 0 ? 0 : own;
}

void enter(HWND dlg) {
  EntryState &state = entry_state();
  // With 40 steps in the table and step_count at 40, 41 > 40 ends the entry before any field is
  // read. Modify mode skips this because it rewrites an existing step and needs no new one.
  if (!state.modify && step_count + 1 > highest_step()) {
    WinMessageBox(HWND_DESKTOP, dlg, "Point-and-click menu: Table-Store.", "End-of-OOP file.", 0,
                  MB_OK | MB_INFORMATION);
    WinDismissDlg(dlg, DID_OK);
    return;
  }
  SyntaxInput input;
  input.percent = item_text(dlg, SYN_PERCENT);
  input.iff = item_text(dlg, SYN_IFF);
  input.due = item_text(dlg, SYN_DUE);
  input.space = item_text(dlg, SYN_SPACE);
  input.go_to = item_text(dlg, SYN_GOTO);
  input.gosub = item_text(dlg, SYN_GOSUB);
  input.text = item_text(dlg, SYN_TEXT);
  input.selected = selected_statement(dlg);
  Statement statement = take_statement(input);

  SyntaxContext context;
  context.previous = step_code;
  context.highest = highest_step();
  // The cast keeps type bytes above 127 from turning negative; 0 stands for no form buffer.
  context.cell = wbuf != nullptr ? static_cast<unsigned char>(buf(cur_row, cur_col)) : 0;
  context.relational = is_relational_form();
  context.modify = state.modify;
  // The check may change the statement itself, for example INSERT into SEARCH, so the text and
  // code stored below come from statement and not from input.
  const Check check = check_statement(statement, context, state);
  switch (check.verdict) {
    case Verdict::accepted: break;
    case Verdict::refused:
      show(dlg, check);
      WinDismissDlg(dlg, kPickAgain);
      return;
    case Verdict::refused_closes:
      show(dlg, check);
      WinDismissDlg(dlg, DID_CANCEL);
      return;
    case Verdict::bad_number: show(dlg, check); return;
  }

  // The counter moves only after the check has accepted, so a refused statement uses up no step.
  // In Modify mode the element that is already current gets overwritten.
  if (!state.modify) {
    ++step_count;
    make_step_current(step_count);
  }
  StepRecord record;
  record.form = form_on_screen();
  record.row = cur_row;
  record.col = cur_col;
  record.text = statement.text;
  write_current_step(record);
  step_code = code_of(statement.kind);
  // Cleared only once the step is written: after a refusal the fresh dialog still rewrites the
  // same step.
  state.modify = false;
  WinDismissDlg(dlg, DID_OK);
}

}  // namespace

MRESULT EXPENTRY SyntaxDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      if (!init_dialog(hwnd, mp2)) return MRFROMLONG(TRUE);
      // The percentage is the statement the dialog opens with.
      check_radio(hwnd, SYN_PERCENT_BUTTON);
      settle_radio_groups(hwnd);
      return MRFROMLONG(FALSE);
    case WM_CONTROL:
      // Notification codes have meaning only per control class, so the id lookup is what keeps
      // entry fields out of choose.
      if (SHORT2FROMMP(mp1) == BN_CLICKED)
        if (const ButtonKind *b = button(SHORT1FROMMP(mp1))) choose(hwnd, *b);
      return 0;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case SYN_ENTER: enter(hwnd); return 0;
        case SYN_CANCEL:
        case DID_CANCEL:  // Esc
          WinDismissDlg(hwnd, DID_CANCEL);
          return 0;
        // Other commands are swallowed instead of reaching the default handler, so they leave the
        // dialog open.
        default: return 0;
      }
    default: return default_dialog_message(hwnd, msg, mp1, mp2);
  }
}

void run_syntax_dialog(HWND hwnd) {
  // Each round starts with empty fields and the percentage chosen; only step_code, step_count and
  // the entry state carry over. Any result other than kPickAgain, stored or cancelled alike, ends
  // the loop.
  while (run_dialog(hwnd, SyntaxDlgProc, IDD_SYNTAX) == kPickAgain) {}
}

}  // namespace korvane::steps
