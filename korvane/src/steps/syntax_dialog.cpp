// The Syntax dialog's procedure: the buttons choose a statement, Enter
// takes it from the fields, checks it and stores it.
#include <iterator>
#include <string>

#include "entry/entry.h"
#include "files/dialog_support.h"
#include "korvane/screen.h"
#include "steps/step_record.h"
#include "steps/syntax_entry.h"
#include "steps/syntax_ids.h"
#include "steps/syntax_rules.h"

namespace korvane::steps {
namespace {

// The dialog's result when a sequencing rule refused the statement.
constexpr ULONG kPickAgain = 100;

struct ButtonKind {
  USHORT id;
  Kind kind;
};

constexpr ButtonKind kButtons[] = {
    {SID_FORM, Kind::form},
    {SID_LOAD, Kind::load},
    {SID_FLOAT, Kind::float_},
    {SID_STORE, Kind::store},
    {SID_ADD, Kind::add},
    {SID_SUBTRACT, Kind::subtract},
    {SID_MULTIPLY, Kind::multiply},
    {SID_DIVIDE, Kind::divide},
    {SID_EQ, Kind::equal},
    {SID_NE, Kind::not_equal},
    {SID_GT, Kind::greater},
    {SID_GE, Kind::greater_equal},
    {SID_LT, Kind::less},
    {SID_LE, Kind::less_equal},
    {SID_SEARCH, Kind::search},
    {SID_GET, Kind::get},
    {SID_INSERT, Kind::insert},
    {SID_UPDATE, Kind::update},
    {SID_DELETE, Kind::delete_},
    {SID_CLOSE, Kind::close},
    {SID_CLS, Kind::cls},
    {SID_PRINTER, Kind::printer},
    {SID_FF, Kind::form_feed},
    {SID_LF, Kind::line_feed},
    {SID_CR, Kind::carriage_return},
    {SID_PRINT, Kind::print},
    {SID_COMMENT_START, Kind::comment_start},
    {SID_COMMENT_END, Kind::comment_end},
    {SID_DUE_BUTTON, Kind::due},
    {SID_RETURN, Kind::return_},
    {SID_HALT, Kind::halt},
    {SID_MOVE, Kind::move},
    {SID_TO, Kind::to},
    {SID_STRCMP, Kind::strcmp},
    {SID_WITH, Kind::with},
};

// The statement the buttons chose; the percentage when the dialog opens.
Kind selected = Kind::percent;

const ButtonKind *button(USHORT id) {
  for (const ButtonKind &b : kButtons)
    if (b.id == id) return &b;
  return nullptr;
}

std::string item_text(HWND dlg, USHORT id) {
  char text[64] = {};
  WinQueryDlgItemText(dlg, id, sizeof text, text);
  return text;
}

void choose(HWND dlg, const ButtonKind &b) {
  selected = b.kind;
  // After "/*" these buttons keep the comment open instead.
  const bool opens_comment =
      b.kind == Kind::form || b.kind == Kind::load || b.kind == Kind::float_ || b.kind == Kind::close;
  if (opens_comment && step_code == kCommentStart) {
    selected = Kind::comment_start;
    WinSendDlgItemMsg(dlg, b.id, BM_SETCHECK, MPFROMSHORT(0), 0);
    WinSendDlgItemMsg(dlg, SID_COMMENT_START, BM_SETCHECK, MPFROMSHORT(1), 0);
  }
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
  if (!state.modify && step_count + 1 > highest_step()) {
    WinMessageBox(HWND_DESKTOP, dlg, "Point-and-click menu: Table-Store.", "End-of-OOP file.", 0,
                  MB_OK | MB_INFORMATION);
    WinDismissDlg(dlg, DID_OK);
    return;
  }
  SyntaxInput input;
  input.percent = item_text(dlg, SID_PERCENT);
  input.iff = item_text(dlg, SID_IFF);
  input.due = item_text(dlg, SID_DUE);
  input.space = item_text(dlg, SID_SPACE);
  input.go_to = item_text(dlg, SID_GOTO);
  input.gosub = item_text(dlg, SID_GOSUB);
  input.text = item_text(dlg, SID_TEXT);
  input.selected = selected;
  Statement statement = take_statement(input);

  SyntaxContext context;
  context.previous = step_code;
  context.highest = highest_step();
  context.cell = wbuf != nullptr ? static_cast<unsigned char>(buf(cur_row, cur_col)) : 0;
  context.relational = is_relational_form();
  context.modify = state.modify;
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
  state.modify = false;
  WinDismissDlg(dlg, DID_OK);
}

}  // namespace

MRESULT EXPENTRY SyntaxDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      selected = Kind::percent;
      if (!init_dialog(hwnd, mp2)) return MRFROMLONG(TRUE);
      return MRFROMLONG(FALSE);
    case WM_CONTROL:
      if (SHORT2FROMMP(mp1) == BN_CLICKED)
        if (const ButtonKind *b = button(SHORT1FROMMP(mp1))) choose(hwnd, *b);
      return 0;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case SID_ENTER: enter(hwnd); return 0;
        case SID_CANCEL: WinDismissDlg(hwnd, DID_CANCEL); return 0;
        default: return 0;
      }
    default: return default_dialog_message(hwnd, msg, mp1, mp2);
  }
}

void run_syntax_dialog(HWND hwnd) {
  while (run_dialog(hwnd, SyntaxDlgProc, IDD_SYNTAX) == kPickAgain) {}
}

}  // namespace korvane::steps
