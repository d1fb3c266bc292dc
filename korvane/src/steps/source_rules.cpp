// The sequencing rules of the Source dialog's listing. Statements are told
// apart by the start of their text, in a fixed order, so that "GET" is
// found before "GE" and "PRINTER" before "PRINT".
#include "steps/source_rules.h"

#include "korvane/cells.h"
#include "korvane/screen.h"
#include "steps/step_codes.h"

namespace korvane::steps {
namespace {

// Checks listed statements one at a time against what the accepted ones before them left behind.
// check_listed classifies the text by its leading characters, takes the previous code from
// step_code, and either accepts, storing the new code there, or returns a message and leaves that
// code alone. The marks in entry_state carry facts further than the directly preceding statement,
// such as an open MOVE or a chosen printer. Statements must therefore be passed in program order,
// starting from a cleared state.
enum class Listed {
  comment_text,
  form,
  load,
  floating,
  add,
  subtract,
  multiply,
  divide,
  comment_start,
  comment_end,
  equal,
  not_equal,
  greater,
  greater_equal,
  get,
  less,
  less_equal,
  iff,
  store,
  percent,
  due,
  go_to,
  search,
  insert,
  update,
  remove,
  close,
  halt,
  gosub,
  return_,
  cls,
  printer,
  print,
  form_feed,
  line_feed,
  carriage_return,
  space,
  strcmp,
  with,
  move,
  to,
};

// Case-sensitive; substr stops at the end of a shorter text, which then simply compares unequal.
bool starts(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }

Listed recognise(std::string_view t) {
  if (starts(t, "FORM")) return Listed::form;
  if (starts(t, "LOAD")) return Listed::load;
  if (starts(t, "FLOAT")) return Listed::floating;
  if (starts(t, "+")) return Listed::add;
  if (starts(t, "-")) return Listed::subtract;
  if (starts(t, "*/")) return Listed::comment_end;
  if (starts(t, "*")) return Listed::multiply;
  if (starts(t, "/*")) return Listed::comment_start;
  if (starts(t, "/")) return Listed::divide;
  if (starts(t, "EQ") || starts(t, "==")) return Listed::equal;
  if (starts(t, "NE") || starts(t, "!=")) return Listed::not_equal;
  if (starts(t, "GT") || starts(t, ">")) return Listed::greater;
  if (starts(t, "GET")) return Listed::get;
  if (starts(t, "GE")) return Listed::greater_equal;
  if (starts(t, "LT") || starts(t, "<")) return Listed::less;
  if (starts(t, "LE")) return Listed::less_equal;
  if (starts(t, "IFF")) return Listed::iff;
  if (starts(t, "STO")) return Listed::store;
  if (starts(t, "%")) return Listed::percent;
  if (starts(t, "DUE")) return Listed::due;
  if (starts(t, "GOTO")) return Listed::go_to;
  if (starts(t, "SEARCH")) return Listed::search;
  if (starts(t, "INSERT")) return Listed::insert;
  if (starts(t, "UPDATE")) return Listed::update;
  if (starts(t, "DELETE")) return Listed::remove;
  if (starts(t, "CLOSE")) return Listed::close;
  if (starts(t, "HALT")) return Listed::halt;
  if (starts(t, "GOSUB")) return Listed::gosub;
  if (starts(t, "RETURN")) return Listed::return_;
  if (starts(t, "CLS")) return Listed::cls;
  if (starts(t, "PRINTER")) return Listed::printer;
  if (starts(t, "PRINT")) return Listed::print;
  if (starts(t, "FF")) return Listed::form_feed;
  if (starts(t, "LF")) return Listed::line_feed;
  if (starts(t, "CR")) return Listed::carriage_return;
  if (starts(t, "SPACE")) return Listed::space;
  if (starts(t, "STRCMP")) return Listed::strcmp;
  if (starts(t, "WITH")) return Listed::with;
  if (starts(t, "MOVE")) return Listed::move;
  if (starts(t, "TO")) return Listed::to;
  return Listed::comment_text;
}

constexpr const char *kAfterLoad = "LOAD/FLOAT before +-*/,EQ,NE,GT,LT,GE,LE";
constexpr const char *kNoPrinter = "FORM then PRINTER before PRINT.";

bool loaded(int prev) { return prev == kLoad || prev == kFloat; }
bool key_cell(unsigned char code) { return code >= FLD_ALPKY_L && code <= FLD_ASCIIKY; }

// Refusal keeps bare pointers, so pass string literals. step_code stays as it was, and the next
// statement is checked against the last accepted one.
Refusal refuse(const char *text, const char *title = "Error:") { return Refusal{text, title}; }

// An accepted statement: its code becomes the last code.
Refusal accept(int code) {
  // check_listed has already saved the old code in prev, which the rules go on using.
  step_code = code;
  return {};
}

// Needs LOAD or FLOAT directly before: LOAD, + is accepted and leaves kAdd, so a second + straight
// after it is refused.
Refusal arithmetic(int prev, int code) { return loaded(prev) ? accept(code) : refuse(kAfterLoad); }

// Asks only for some accepted code before, not for FORM directly before: LOAD after STO passes
// too.
Refusal after_form(int prev, int code, const char *text) { return prev != kNoStatement ? accept(code) : refuse(text); }

// The printer mark outlives the statements in between, so PRINTER, FORM, LF is accepted although
// prev is kForm by then.
Refusal printer_output(int prev, int code, const char *text) {
  return prev == kPrinter || entry_state().output == OutputMark::printer ? accept(code) : refuse(text);
}

// SEARCH and GET share one code; only the stored choice tells them apart once other statements
// have followed. A relational form needs no key cell.
Refusal record_choice(int prev, const ListedCell &cell, RecordChoice choice) {
  if (!key_cell(cell.code) && !cell.relational) return refuse("It's not an index field.");
  if (prev == kNoStatement) return refuse("FORM before SEARCH or GET.");
  entry_state().choice = choice;
  return accept(kSearchGet);
}

// On a relational form, FORM, GET, LOAD, STO, UPDATE passes because the GET choice is still
// remembered when prev is kStore; with SEARCH in place of GET it is refused. With FORM directly
// before, the choice has just been cleared, so only an earlier INSERT mark lets UPDATE through.
Refusal update(int prev, const ListedCell &cell) {
  const EntryState &s = entry_state();
  if (cell.relational && prev != kForm) {
    if (prev == kSearchGet || s.choice == RecordChoice::get) return accept(kUpdate);
    return refuse("Should be FORM, GET, then UPDATE.");
  }
  if (prev == kSearchGet || prev == kInsert || s.output == OutputMark::insert || s.choice == RecordChoice::get)
    return accept(kUpdate);
  return refuse("GET before UPDATE.");
}

// After LOAD or FLOAT a comment may open without the printer mark; otherwise that mark is tested
// before the check for a comment already open.
Refusal comment_start(int prev, bool in_comment) {
  if (loaded(prev)) return accept(kCommentStart);
  if (entry_state().output != OutputMark::printer) return refuse("PRINTER before /*");
  if (in_comment) return refuse("Already openned /*");
  return accept(kCommentStart);
}

Refusal comment_end(int prev, bool in_comment) {
  if (loaded(prev) || in_comment) return accept(kCommentEnd);
  if (prev == kCommentEnd) return refuse("Already closed */");
  return refuse("/* before */");
}

}  // namespace

Refusal check_listed(std::string_view statement, const ListedCell &cell) {
  const Listed what = recognise(statement);
  const int prev = step_code;
  const bool in_comment = prev == kCommentStart || prev == kCommentText;
  EntryState &s = entry_state();
  if (what == Listed::comment_text) return {};
  // A keyword inside a comment is refused before its own rule can change a mark.
  if (in_comment && what != Listed::comment_start && what != Listed::comment_end)
    return refuse("Without closing */", "Missing:");
  switch (what) {
    case Listed::comment_text: return {};
    case Listed::form:
      // FORM drops the record choice of the previous form but keeps the output and pending marks,
      // which is what lets a MOVE or STRCMP be finished on another form.
      s.form_seen = true;
      s.choice = RecordChoice::none;
      return accept(kForm);
    case Listed::load: return after_form(prev, kLoad, "FORM before LOAD/FLOAT or others.");
    case Listed::floating: return after_form(prev, kFloat, "FORM before LOAD/FLOAT or others.");
    case Listed::add: return arithmetic(prev, kAdd);
    case Listed::subtract: return arithmetic(prev, kSubtract);
    case Listed::multiply: return arithmetic(prev, kMultiply);
    case Listed::divide: return arithmetic(prev, kDivide);
    case Listed::equal: return arithmetic(prev, kEqual);
    case Listed::not_equal: return arithmetic(prev, kNotEqual);
    case Listed::greater: return arithmetic(prev, kGreater);
    case Listed::greater_equal: return arithmetic(prev, kGreaterEqual);
    case Listed::less: return arithmetic(prev, kLess);
    case Listed::less_equal: return arithmetic(prev, kLessEqual);
    // The range runs from kEqual (8) to kIff (14), so one IFF may follow another. It depends on
    // the numeric order of StepCode.
    case Listed::iff: return prev >= kEqual && prev <= kIff ? accept(kIff) : refuse("EQ,NE,GT,LT,GE,LE before IFF.");
    case Listed::store:
      // Codes 2 to 13 cover loads, operators and comparisons; kPercent (15) is added by itself
      // because kIff (14) lies between and must not pass.
      return (prev >= kLoad && prev <= kLessEqual) || prev == kPercent
                 ? accept(kStore)
                 : refuse("+,-,*,/,EQ,NE,GT,LT,GE,LE,% before STORE.");
    case Listed::percent:
      return loaded(prev) || prev == kStore ? accept(kPercent) : refuse("LOAD/FLOAT/STORE before % nnn.nn.");
    case Listed::due: return after_form(prev, kDue, "FORM before DUE n");
    case Listed::go_to: return after_form(prev, kGoto, "FORM before GOTO n.");
    case Listed::search: return record_choice(prev, cell, RecordChoice::search);
    case Listed::get: return record_choice(prev, cell, RecordChoice::get);
    case Listed::insert:
      // The cell code is read from the form on the screen, so the key test applies only when that
      // is the step's own form.
      if (cell.form_is_step_s && !key_cell(cell.code)) return refuse("It's not an index field.");
      if (prev == kNoStatement) return refuse("FORM before INSERT.");
      // There is one output mark, so INSERT replaces the printer mark and PRINT needs a new
      // PRINTER.
      s.output = OutputMark::insert;
      return accept(kInsert);
    case Listed::update: return update(prev, cell);
    // Unlike UPDATE, this needs the SEARCH or GET directly before; a remembered choice is not
    // enough.
    case Listed::remove: return prev == kSearchGet ? accept(kDelete) : refuse("GET before DELETE.");
    case Listed::close: return accept(kClose);
    case Listed::halt: return after_form(prev, kHalt, "FORM before HALT.");
    case Listed::gosub:
      if (prev == kNoStatement) return refuse("FORM before GOSUB n or others.");
      if (prev == kGosub) return refuse("RETURN after GOSUB.", "Error: Already called GOSUB.");
      // Stays set until a RETURN, so other statements may stand between the two; the listing
      // reports it if still set at the program's end.
      s.gosub_pending = true;
      return accept(kGosub);
    case Listed::return_:
      if (prev != kGosub && !s.gosub_pending) return refuse("GOSUB n before RETURN.");
      s.gosub_pending = false;
      return accept(kReturn);
    case Listed::cls: return after_form(prev, kCls, "FORM before CLS.");
    case Listed::printer:
      if (prev != kForm && !s.form_seen) return refuse(kNoPrinter);
      s.output = OutputMark::printer;
      return accept(kPrinter);
    case Listed::print:
      return (prev == kPrinter || s.form_seen) && s.output == OutputMark::printer ? accept(kPrint) : refuse(kNoPrinter);
    case Listed::form_feed: return printer_output(prev, kFormFeed, "PRINTER before FF.");
    case Listed::line_feed: return printer_output(prev, kLineFeed, "PRINTER before LF.");
    case Listed::carriage_return: return printer_output(prev, kCarriageReturn, "PRINTER before CR.");
    case Listed::space: return printer_output(prev, kSpace, "PRINTER before SPACE n.");
    case Listed::strcmp:
      if (prev == kNoStatement) return refuse("FORM before STRCMP.");
      s.strcmp_pending = true;
      return accept(kMoveStrcmp);
    case Listed::move:
      if (prev == kNoStatement) return refuse("FORM before MOVE.");
      s.move_pending = true;
      return accept(kMoveStrcmp);
    case Listed::with:
      // MOVE and STRCMP leave the same code, so the pending mark matters only when FORM comes
      // between: STRCMP, FORM, WITH passes, while STRCMP, LOAD, WITH is refused.
      if (prev != kMoveStrcmp && !(prev == kForm && s.strcmp_pending)) return refuse("STRCMP before WITH.");
      s.strcmp_pending = false;
      return accept(kToWith);
    case Listed::to:
      if (prev != kMoveStrcmp && !(prev == kForm && s.move_pending)) return refuse("MOVE before TO.");
      s.move_pending = false;
      return accept(kToWith);
    case Listed::comment_start: return comment_start(prev, in_comment);
    case Listed::comment_end: return comment_end(prev, in_comment);
  }
  return {};
}

}  // namespace korvane::steps
