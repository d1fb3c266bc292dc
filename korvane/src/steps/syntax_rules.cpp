// The sequencing rules of statement entry: each statement is checked
// against the last code and the marks the statements before it left.
#include "steps/syntax_rules.h"

#include <cstdlib>

#include "korvane/cells.h"
#include "steps/step_record.h"

namespace korvane::steps {
namespace {

// One row gives both what later checks compare (the code) and what is stored as text (the
// keyword).
struct KindInfo {
  Kind kind;
  int code;
  const char *keyword;
};

// SEARCH and GET share a code, as do MOVE and STRCMP, and TO and WITH. The previous code alone
// cannot tell such a pair apart, which is why the entry state keeps a record choice and pending
// marks.
constexpr KindInfo kKinds[] = {
    {Kind::form, kForm, "FORM"},
    {Kind::load, kLoad, "LOAD"},
    {Kind::float_, kFloat, "FLOAT"},
    {Kind::store, kStore, "STORE"},
    {Kind::add, kAdd, "+"},
    {Kind::subtract, kSubtract, "-"},
    {Kind::multiply, kMultiply, "*"},
    {Kind::divide, kDivide, "/"},
    {Kind::percent, kPercent, "%"},
    {Kind::equal, kEqual, "EQ"},
    {Kind::not_equal, kNotEqual, "NE"},
    {Kind::greater, kGreater, "GT"},
    {Kind::greater_equal, kGreaterEqual, "GE"},
    {Kind::less, kLess, "LT"},
    {Kind::less_equal, kLessEqual, "LE"},
    {Kind::iff, kIff, "IFF"},
    {Kind::search, kSearchGet, "SEARCH"},
    {Kind::get, kSearchGet, "GET"},
    {Kind::insert, kInsert, "INSERT"},
    {Kind::update, kUpdate, "UPDATE"},
    {Kind::delete_, kDelete, "DELETE"},
    {Kind::close, kClose, "CLOSE"},
    {Kind::cls, kCls, "CLS"},
    {Kind::printer, kPrinter, "PRINTER"},
    {Kind::form_feed, kFormFeed, "FF"},
    {Kind::line_feed, kLineFeed, "LF"},
    {Kind::carriage_return, kCarriageReturn, "CR"},
    {Kind::space, kSpace, "SPACE"},
    {Kind::print, kPrint, "PRINT"},
    {Kind::comment_start, kCommentStart, "/*"},
    {Kind::comment_end, kCommentEnd, "*/"},
    {Kind::due, kDue, "DUE"},
    {Kind::go_to, kGoto, "GOTO"},
    {Kind::gosub, kGosub, "GOSUB"},
    {Kind::return_, kReturn, "RETURN"},
    {Kind::halt, kHalt, "HALT"},
    {Kind::move, kMoveStrcmp, "MOVE"},
    {Kind::to, kToWith, "TO"},
    {Kind::strcmp, kMoveStrcmp, "STRCMP"},
    {Kind::with, kToWith, "WITH"},
    {Kind::comment_text, kCommentText, ""},
};

const KindInfo &info(Kind kind) {
  for (const KindInfo &k : kKinds)
    if (k.kind == kind) return k;
  // A kind without a row would be taken for FORM, code and keyword alike, so a new kind needs its
  // row above.
  return kKinds[0];
}

// The symbols comparisons are stored with when a constant is typed.
const char *symbol_of(Kind kind) {
  // The trailing blank is part of the symbol: number_check finds the constant by the first blank
  // in the text.
  switch (kind) {
    case Kind::equal: return "== ";
    case Kind::not_equal: return "!= ";
    case Kind::greater: return "> ";
    case Kind::greater_equal: return ">= ";
    case Kind::less: return "< ";
    case Kind::less_equal: return "<= ";
    default: return "";
  }
}

bool is_comparison_kind(Kind kind) { return is_comparison(code_of(kind)); }

std::string cut(const std::string &s, std::size_t n) { return s.substr(0, n); }

bool digits_only(const std::string &s, bool point_allowed) {
  // An empty field is no number. Signs and blanks fail in the loop below, so a negative number is
  // refused as well.
  if (s.empty()) return false;
  for (const char c : s)
    if (!((c >= '0' && c <= '9') || (point_allowed && c == '.'))) return false;
  return true;
}

// The value of a checked number; long enough texts cannot overflow, the
// fields hold at most a few digits.
long value_of(const std::string &s) { return std::strtol(s.c_str(), nullptr, 10); }

// The three helpers differ in the verdict, which decides the dialog's fate in enter: this one
// brings up a fresh dialog.
Check refuse(std::string text, std::string title = "Error:") {
  return {Verdict::refused, std::move(text), std::move(title), MB_OK | MB_ERROR};
}
// Ends the dialog without storing anything.
Check refuse_and_close(std::string text, std::string title = "Error:") {
  return {Verdict::refused_closes, std::move(text), std::move(title), MB_OK | MB_ERROR};
}
// Leaves the dialog open, so the user can correct the number in place.
Check bad_number(std::string text, std::string title = "Error:") {
  return {Verdict::bad_number, std::move(text), std::move(title), MB_CANCEL | MB_ERROR};
}

// A step number: digits only (IFF also takes a point) and at most the
// highest step.
Check step_number(const Statement &s, const SyntaxContext &c, bool point_allowed) {
  if (!digits_only(s.number, point_allowed)) return bad_number("Invalid number.", "Error: non-numeric type.");
  // With 40 as the highest step, "40" passes and "41" is refused. For IFF the conversion stops at
  // a point, so "12.5" is compared as 12.
  if (value_of(s.number) > c.highest)
    return bad_number("Statement no. out of range.", "Error: > " + std::to_string(c.highest));
  return {};
}

// The number checks and limits of the entry fields, kept in Modify mode.
Check number_check(const Statement &s, const SyntaxContext &c) {
  switch (s.kind) {
    case Kind::percent:
      if (!digits_only(s.number, true)) return bad_number("Invalid percentage.", "Error: non-numeric type.");
      // Compared as a fraction, so "100.0" passes and "100.1" does not.
      if (std::strtod(s.number.c_str(), nullptr) > 100.0) return bad_number("Invalid percentage.");
      return {};
    case Kind::iff: return step_number(s, c, true);
    case Kind::go_to:
    case Kind::gosub: return step_number(s, c, false);
    case Kind::due:
      // DUE may stand without a number, as when only its button was pressed.
      if (s.number.empty()) return {};
      if (!digits_only(s.number, false)) return bad_number("Invalid number.");
      if (value_of(s.number) > 60) return bad_number("Due day out of limit.", "Error: > 60 days.");
      return {};
    case Kind::space:
      if (!digits_only(s.number, false)) return bad_number("Invalid number.");
      if (value_of(s.number) > 79) return bad_number("Out of limit.", "Error: > 79.");
      return {};
    default:
      // A comparison constant must hold a number for the run to read.
      if (is_comparison_kind(s.kind) && s.text.find(' ') != std::string::npos) {
        // "== 12" yields "12". Typing "abc" after EQ leaves "== " with an empty constant, which is
        // refused here. A comparison chosen by button alone, such as "EQ", has no blank and skips
        // this test.
        const std::string constant = s.text.substr(s.text.find(' ') + 1);
        if (constant.find_first_of("0123456789") == std::string::npos)
          return bad_number("Invalid number.", "Error: non-numeric type.");
      }
      return {};
  }
}

// The first statement of a program must be FORM; each other one names
// what should have come first.
Check first_statement(const Statement &s, const EntryState &st) {
  // Every branch refuses; the kind only selects the message. FORM itself is accepted by sequence
  // before this is reached.
  switch (s.kind) {
    case Kind::search:
    case Kind::get: return refuse("FORM before SEARCH or GET.");
    case Kind::insert: return refuse("FORM before INSERT.");
    case Kind::update: return refuse("GET before UPDATE.");
    case Kind::delete_: return refuse("GET before DELETE.");
    case Kind::halt: return refuse("FORM before HALT.");
    case Kind::cls: return refuse("FORM before CLS.");
    case Kind::move: return refuse("FORM before MOVE.");
    case Kind::strcmp: return refuse("FORM before STRCMP.");
    case Kind::form_feed: return refuse("PRINTER before FF.");
    case Kind::line_feed: return refuse("PRINTER before LF.");
    case Kind::carriage_return: return refuse("PRINTER before CR.");
    case Kind::print: return refuse("PRINTER then FORM before PRINT.");
    case Kind::comment_start: return refuse("PRINTER before /*");
    case Kind::comment_end: return refuse("/* before */");
    case Kind::printer: return refuse("FORM before PRINTER.");
    case Kind::go_to: return refuse("FORM before GOTO n.");
    case Kind::gosub:
      if (st.gosub_pending) return refuse("RETURN after GOSUB.", "Error: Already called GOSUB.");
      return refuse("FORM before GOSUB n or others.");
    default: return refuse("FORM before LOAD/FLOAT or others.");
  }
}

// Codes after which there is a value to work on. It admits both STORE and the operators and
// comparisons, so LOAD, +, STORE passes.
bool after_value(int previous) {
  return previous == kLoad || previous == kFloat || is_operator(previous) || is_comparison(previous) ||
         previous == kPercent;
}

// Looks at the open comment first, then at FORM, then at an empty program, and last at the rule of
// the kind itself. The statement is passed by reference because INSERT may be rewritten.
Check sequence(Statement &s, const SyntaxContext &c, EntryState &st) {
  const int prev = c.previous;
  const bool inside = prev == kCommentStart || prev == kCommentText;
  if (inside && s.kind != Kind::comment_text && s.kind != Kind::comment_end && s.kind != Kind::comment_start)
    return refuse("Without closing */", "Missing:");
  if (s.kind == Kind::form) return {};
  // PRINTER may come without a previous statement once a FORM has been accepted, because form_seen
  // outlasts the previous code.
  if (prev == kNoStatement && !(s.kind == Kind::printer && st.form_seen)) return first_statement(s, st);

  switch (s.kind) {
    case Kind::load:
    case Kind::float_:
    case Kind::close:
    case Kind::halt:
    case Kind::cls:
    case Kind::move:
    case Kind::strcmp:
    case Kind::printer: return {};
    case Kind::percent:
      if (prev != kLoad && prev != kFloat && prev != kStore) return refuse("LOAD/FLOAT/STORE before % nnn.nn.");
      return {};
    case Kind::store:
      if (!after_value(prev)) return refuse("+,-,*,/,EQ,NE,GT,LT,GE,LE,% before STORE.");
      return {};
    case Kind::iff:
      // One comparison may be followed by several IFF steps: EQ, IFF 10, IFF 20 passes.
      if (!is_comparison(prev) && prev != kIff) return refuse("EQ,NE,GT,LT,GE,LE before IFF.");
      return {};
    case Kind::go_to: return {};
    case Kind::gosub:
      if (prev == kGosub) return refuse("RETURN after GOSUB.", "Error: Already called GOSUB.");
      return {};
    case Kind::return_:
      // The pending mark lets other statements stand in between: GOSUB, LOAD, RETURN passes.
      if (prev != kGosub && !st.gosub_pending) return refuse("GOSUB n before RETURN.");
      return {};
    case Kind::due:
      // Depends on the cell under the form cursor and not on the statements before it.
      if (c.cell != FLD_MONTH && c.cell != FLD_DAY && c.cell != FLD_YEAR) return refuse_and_close("Wrong field.");
      return {};
    case Kind::search:
    case Kind::get:
      if (!is_key_code(c.cell) && !c.relational) return refuse_and_close("It's not an index field.");
      return {};
    case Kind::insert:
      if (is_key_code(c.cell)) return {};
      if (!c.relational) return refuse_and_close("It's not an index field.");
      // On a relational form's own fields the insert is a search for the
      // set, by the record choice.
      s.kind = st.choice == RecordChoice::get ? Kind::get : Kind::search;
      s.text = keyword_of(s.kind);
      return {};
    case Kind::update:
      // Right after FORM a relational form falls through to the general test below, where an
      // earlier INSERT mark, which FORM does not clear, can still admit the UPDATE.
      if (c.relational && prev != kForm) {
        if (prev != kSearchGet && st.choice != RecordChoice::get)
          return refuse_and_close("Should be FORM, GET then UPDATE.");
        return {};
      }
      if (prev != kSearchGet && prev != kInsert && st.output != OutputMark::insert && st.choice != RecordChoice::get)
        return refuse("GET before UPDATE.");
      return {};
    case Kind::delete_:
      // Only the code directly before counts: GET, LOAD, DELETE is refused, while GET, LOAD,
      // UPDATE passes through the remembered choice.
      if (prev != kSearchGet) return refuse("GET before DELETE.");
      return {};
    case Kind::to:
      // MOVE and STRCMP leave the same code, so the pending mark decides which partner fits. One
      // FORM may stand between the pair: MOVE, FORM, TO passes, but MOVE, LOAD, TO does not.
      if (st.strcmp_pending) return refuse("Should be WITH.");
      if (prev != kMoveStrcmp && !(prev == kForm && st.move_pending)) return refuse("MOVE before TO.");
      return {};
    case Kind::with:
      // The mirror of TO, with the two pending marks exchanged.
      if (st.move_pending) return refuse("Should be TO.");
      if (prev != kMoveStrcmp && !(prev == kForm && st.strcmp_pending)) return refuse("STRCMP before WITH.");
      return {};
    case Kind::form_feed:
    case Kind::line_feed:
    case Kind::carriage_return:
      // The printer mark lasts beyond the next statement: PRINTER, LOAD, FF passes. An accepted
      // INSERT replaces the mark, since both share one field.
      if (prev != kPrinter && prev != kPrint && st.output != OutputMark::printer) {
        if (s.kind == Kind::form_feed) return refuse("PRINTER before FF.");
        if (s.kind == Kind::line_feed) return refuse("PRINTER before LF.");
        return refuse("PRINTER before CR.");
      }
      return {};
    case Kind::space:
      if (prev != kPrinter && st.output != OutputMark::printer) return refuse("PRINTER before SPACE n.");
      return {};
    case Kind::print:
      if (prev == kPrinter && !st.form_seen) return refuse("FORM before PRINT.");
      return {};
    case Kind::comment_start:
      if (st.output != OutputMark::printer) return refuse("PRINTER before /*");
      if (inside) return refuse("Already openned /*");
      return {};
    case Kind::comment_end:
      if (prev == kPrinter) return refuse("/* before */");
      if (prev == kCommentEnd) return refuse("Already closed */");
      return {};
    case Kind::comment_text:
      // Text counts as being inside the comment, so a long comment can be spread over several
      // steps of 11 bytes each.
      if (!inside) return refuse("Command after /*");
      return {};
    default:  // operators and comparisons
      // An operator or comparison may follow another one: LOAD, +, EQ passes.
      if (!after_value(prev)) return refuse("LOAD/FLOAT before +-*/,EQ,NE,GT,LT,GE,LE.");
      return {};
  }
}

// What an accepted statement leaves open for the ones after it.
void record_marks(const Statement &s, EntryState &st) {
  switch (s.kind) {
    case Kind::form:
      st.form_seen = true;
      // A new FORM drops the SEARCH or GET choice made for the one before it.
      st.choice = RecordChoice::none;
      break;
    case Kind::printer: st.output = OutputMark::printer; break;
    case Kind::insert: st.output = OutputMark::insert; break;
    case Kind::gosub: st.gosub_pending = true; break;
    case Kind::return_: st.gosub_pending = false; break;
    case Kind::move: st.move_pending = true; break;
    case Kind::strcmp: st.strcmp_pending = true; break;
    case Kind::to: st.move_pending = false; break;
    case Kind::with: st.strcmp_pending = false; break;
    case Kind::search: st.choice = RecordChoice::search; break;
    case Kind::get: st.choice = RecordChoice::get; break;
    default: break;
  }
}

}  // namespace

int code_of(Kind kind) { return info(kind).code; }
const char *keyword_of(Kind kind) { return info(kind).keyword; }

// Typing "- 12.50" gives "-12.50", and "12 34" gives "12". After a point the rest is taken as it
// stands, so number_check still looks for a digit.
std::string comparison_constant(const std::string &typed, std::size_t room) {
  std::size_t i = typed.find_first_not_of(' ');
  // A field of blanks has no first character to read and gives an empty constant.
  if (i == std::string::npos) return {};
  std::string out;
  if (typed[i] == '+' || typed[i] == '-') out += typed[i++];
  while (i < typed.size() && typed[i] == ' ') ++i;
  while (i < typed.size() && typed[i] >= '0' && typed[i] <= '9') out += typed[i++];
  if (i < typed.size() && typed[i] == '.') out += typed.substr(i);
  // Cutting comes last, so the sign and point count towards the room.
  return cut(out, room);
}

Statement take_statement(const SyntaxInput &in) {
  Statement s;
  // A filled entry field wins over the chosen button, and the first filled one in this order wins
  // over the others: with both % and GOTO filled, the percentage is taken.
  if (!in.percent.empty()) {
    s.kind = Kind::percent;
    // The number is kept apart from the text so that number_check sees digits without the keyword.
    // With these cuts the longest numbered text is "GOSUB " and three digits, 9 bytes of the 11.
    s.number = cut(in.percent, 5);
    s.text = "%" + s.number;
  } else if (!in.iff.empty()) {
    s.kind = Kind::iff;
    s.number = cut(in.iff, 3);
    s.text = "IFF " + s.number;
  } else if (!in.due.empty() || in.selected == Kind::due) {
    s.kind = Kind::due;
    s.number = cut(in.due, 2);
    s.text = s.number.empty() ? "DUE" : "DUE " + s.number;
  } else if (!in.space.empty()) {
    s.kind = Kind::space;
    s.number = cut(in.space, 2);
    s.text = "SPACE " + s.number;
  } else if (!in.go_to.empty()) {
    s.kind = Kind::go_to;
    s.number = cut(in.go_to, 3);
    s.text = "GOTO " + s.number;
  } else if (!in.gosub.empty()) {
    s.kind = Kind::gosub;
    s.number = cut(in.gosub, 3);
    s.text = "GOSUB " + s.number;
  } else if (is_comparison_kind(in.selected) && !in.text.empty()) {
    s.kind = in.selected;
    const std::string symbol = symbol_of(in.selected);
    // The symbol's length comes off the room: "== " leaves 8 characters for the constant and "> "
    // leaves 9. EQ with 12 typed is stored as "== 12".
    s.text = symbol + comparison_constant(in.text, kStatementBytes - symbol.size());
  } else if (!in.text.empty()) {
    // Reached for typed text when no comparison is chosen, whatever other button is marked.
    s.kind = Kind::comment_text;
    s.text = cut(in.text, kStatementBytes);
  } else {
    // No field is filled, so the button decides. If none was pressed this is a percentage with an
    // empty number, which cannot pass number_check.
    s.kind = in.selected;
    s.text = keyword_of(in.selected);
  }
  return s;
}

Check check_statement(Statement &s, const SyntaxContext &c, EntryState &st) {
  if (!c.modify) {
    // Comes before the number check because it may change the statement's kind, and the number
    // check goes by the kind.
    Check seq = sequence(s, c, st);
    if (seq.verdict != Verdict::accepted) return seq;
  }
  Check numbers = number_check(s, c);
  if (numbers.verdict != Verdict::accepted) {
    if (s.kind == Kind::gosub) st.gosub_pending = false;
    return numbers;
  }
  // Marks are set after both checks, so a refused statement leaves nothing newly open.
  if (!c.modify) record_marks(s, st);
  return {};
}

}  // namespace korvane::steps
