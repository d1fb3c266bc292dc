// One step of a run: its record fetched, its statement recognised by the
// start of its text, in a fixed order, and carried out.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "entry/entry.h"
#include "korvane/dates.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "message_box.h"
#include "steps/statements.h"

namespace korvane::steps {
namespace {

// A prefix test: substr stops at the end of a short text, so "PR" simply fails against "PRINT".
// Longer words with the same start match too, so the order of the tests in run_statement decides
// between them.
bool starts(std::string_view text, std::string_view keyword) { return text.substr(0, keyword.size()) == keyword; }

// Both ways out return Flow::wait. The step's row and column become the cursor position only once
// the switch to its form has succeeded.
Outcome run_form(HWND hwnd) {
  RunState &rs = run_state();
  const std::string title = "FORM # " + std::to_string(rs.step.form);
  Beep();
  message_box(hwnd, "Fill in the form.", title.c_str(), MB_ENTER | MB_INFORMATION);
  step_code = kForm;
  entry::return_form() = entry::kNoReturnForm;
  entry::related().step = -1;
  WinShowCursor(hwnd, FALSE);
  if (const int rc = switch_to_form(hwnd, rs.step.form); rc != 0) {
    form_failure(hwnd, rc);
    return {Flow::wait};
  }
  cur_row = rs.step.row;
  cur_col = rs.step.col;
  wait_prompt(hwnd);
  WinShowCursor(hwnd, TRUE);
  wmove(hwnd, cur_row, cur_col);
  dspClock(hwnd, 1);
  return {Flow::wait};
}

Outcome run_close(HWND hwnd) {
  (void)hwnd;
  step_code = kClose;
  do_Close();
  entry::related().step = -1;
  Beep();
  return {};
}

Outcome run_cls(HWND hwnd) {
  step_code = kCls;
  del_lne(hwnd);
  hom_cur(hwnd);
  return {};
}

// The date at the step's row and column is checked before anything is computed from it. For "DUE
// 30" the number is read from index 4, giving 30.
Outcome run_due(HWND hwnd) {
  const RunState &rs = run_state();
  step_code = kDue;
  const char *problem = nullptr;
  switch (gregor_date(rs.step.row, rs.step.col)) {
    case KV_DATE_BAD_MONTH: problem = "Invalid month."; break;
    case KV_DATE_BAD_DAY: problem = "Invalid day."; break;
    case KV_DATE_BAD_YEAR: problem = "Invalid year."; break;
    default: break;
  }
  if (problem != nullptr) {
    // The user corrects the date and continues, which runs DUE again.
    message_box(hwnd, problem, "Error:", MB_CANCEL | MB_ERROR);
    return {Flow::wait};
  }
  gregor_due(hwnd, number_after(rs.step.text, 4), rs.step.row, rs.step.col);
  return {};
}

// Goes back through return_step, which run_statement set to the step of the GOSUB itself. With
// "GOSUB 20" at step 7 the run jumps to 8. With "GOSUB 8" at step 7 the target equals 7 + 1, so
// this RETURN makes no jump and leaves step_code and return_step as they were.
Outcome run_return() {
  RunState &rs = run_state();
  const int called_from = rs.return_step;
  StepRecord gosub;
  // From here the current step is the GOSUB's record, no longer the RETURN's.
  if (read_step(called_from, gosub)) rs.step = gosub;
  // A subroutine that starts right after its GOSUB just goes on.
  if (number_after(gosub.text, 6) == called_from + 1) return {};
  step_code = kReturn;
  rs.return_step = 1;
  return {Flow::jump, called_from + 1};
}

// Symbol comparisons and where their constant starts.
struct Symbol {
  std::string_view text;
  int code;
  std::size_t constant_at;
};
// Tried in order by prefix, so ">=" must stand before ">" and "<=" before "<". The last number
// skips the symbol and one blank: the constant of "== 5" is at 3, that of "> 5" at 2.
constexpr Symbol kSymbols[] = {
    {"==", kEqual, 3},  {"!=", kNotEqual, 3},  {">=", kGreaterEqual, 3},
    {">", kGreater, 2}, {"<=", kLessEqual, 3}, {"<", kLess, 2},
};
struct Keyword {
  std::string_view text;
  int code;
};
// "GE" is also the start of "GET", so this table may be searched only after GET has been tested.
constexpr Keyword kComparisons[] = {
    {"EQ", kEqual}, {"NE", kNotEqual}, {"GT", kGreater}, {"GE", kGreaterEqual}, {"LT", kLess}, {"LE", kLessEqual},
};

Outcome run_statement(HWND hwnd, int p) {
  RunState &rs = run_state();
  // A view into the current step's text, not a copy: it must not be read after run_return has
  // replaced rs.step.
  const std::string_view t = rs.step.text;
  // Inside a comment every statement but its end is comment text.
  if (step_code == kCommentStart && !starts(t, "*/")) return run_comment_text(hwnd);
  if (starts(t, "FORM")) return run_form(hwnd);
  if (starts(t, "GET")) return run_get(hwnd);
  if (starts(t, "SEARCH")) return run_search(hwnd);
  if (starts(t, "INSERT")) return run_store_command(hwnd, kInsert);
  if (starts(t, "DELETE")) return run_store_command(hwnd, kDelete);
  if (starts(t, "UPDATE")) return run_store_command(hwnd, kUpdate);
  if (starts(t, "CLOSE")) return run_close(hwnd);
  if (starts(t, "CLS")) return run_cls(hwnd);
  if (starts(t, "PRINTER")) return run_printer_statement(hwnd, kPrinter);
  if (starts(t, "PRINT")) return run_printer_statement(hwnd, kPrint);
  if (starts(t, "SPACE")) return run_printer_statement(hwnd, kSpace);
  if (starts(t, "FF")) return run_printer_statement(hwnd, kFormFeed);
  if (starts(t, "LF")) return run_printer_statement(hwnd, kLineFeed);
  if (starts(t, "CR")) return run_printer_statement(hwnd, kCarriageReturn);
  if (starts(t, "/*")) return run_printer_statement(hwnd, kCommentStart);
  if (starts(t, "*/")) return run_printer_statement(hwnd, kCommentEnd);
  if (starts(t, "MOVE") || starts(t, "STRCMP")) return run_move(hwnd);
  if (starts(t, "TO")) return run_to(hwnd);
  if (starts(t, "WITH")) return run_with(hwnd);
  if (starts(t, "LOAD")) return run_load(hwnd);
  if (starts(t, "FLOAT")) return run_float(hwnd);
  for (const Symbol &s : kSymbols)
    if (starts(t, s.text)) return run_symbol_comparison(hwnd, s.code, s.constant_at);
  for (const Keyword &k : kComparisons)
    if (starts(t, k.text)) return run_keyword_comparison(hwnd, k.code);
  if (starts(t, "IFF")) {
    step_code = kIff;
    // The result of the last comparison, as WITH leaves it in run_with; when false, the run goes
    // on with the next step.
    if (!rs.compare) return {};
    return {Flow::jump, number_after(t, 4)};
  }
  if (starts(t, "GOTO")) {
    step_code = kGoto;
    return {Flow::jump, number_after(t, 5)};
  }
  if (starts(t, "GOSUB")) {
    step_code = kGosub;
    // Only one return step is held, so a further GOSUB before the RETURN replaces it.
    rs.return_step = p;
    return {Flow::jump, number_after(t, 6)};
  }
  if (starts(t, "RETURN")) return run_return();
  if (starts(t, "%")) return run_percentage(hwnd);
  if (starts(t, "+")) return run_operator(hwnd, kAdd);
  if (starts(t, "-")) return run_operator(hwnd, kSubtract);
  if (starts(t, "*")) return run_operator(hwnd, kMultiply);
  if (starts(t, "/")) return run_operator(hwnd, kDivide);
  if (starts(t, "STORE")) return run_store(hwnd);
  if (starts(t, "DUE")) return run_due(hwnd);
  if (starts(t, "HALT")) step_code = kHalt;
  // HALT, and anything else (a step never written among them), ends the run.
  return {Flow::end};
}

}  // namespace

// A text that ends before the index, or has no digits there, gives 0. The copy supplies the
// terminator strtol needs, and clamping before the cast keeps the value within int: 5000000
// becomes 1000000.
int number_after(std::string_view text, std::size_t at) {
  if (text.size() <= at) return 0;
  const std::string rest(text.substr(at));
  const long n = std::strtol(rest.c_str(), nullptr, 10);
  constexpr long kLimit = 1000000;
  return static_cast<int>(std::clamp(n, -kLimit, kLimit));
}

Outcome run_step(HWND hwnd, int p) {
  RunState &rs = run_state();
  StepRecord step;
  if (!read_step(p, step)) return {Flow::end};
  // The statements take their operands from run_state, so the record must be in place before
  // run_statement is called.
  rs.step = step;
  return run_statement(hwnd, p);
}

}  // namespace korvane::steps
