// Statement entry: the statement the Syntax dialog's fields and buttons
// make, and the sequencing rules and number checks it must pass before it
// is stored as the next step.
#pragma once

#include <os2.h>

#include <string>

#include "steps/step_codes.h"

namespace korvane::steps {

// Every statement the dialog can make; several share a statement code.
enum class Kind {
  form,
  load,
  float_,
  store,
  add,
  subtract,
  multiply,
  divide,
  percent,
  equal,
  not_equal,
  greater,
  greater_equal,
  less,
  less_equal,
  iff,
  search,
  get,
  insert,
  update,
  delete_,
  close,
  cls,
  printer,
  form_feed,
  line_feed,
  carriage_return,
  space,
  print,
  comment_start,
  comment_end,
  due,
  go_to,
  gosub,
  return_,
  halt,
  move,
  to,
  strcmp,
  with,
  comment_text,
};

int code_of(Kind kind);
// The keyword text of a statement chosen by its button ("FORM", "EQ", ...).
const char *keyword_of(Kind kind);

struct Statement {
  Kind kind = Kind::percent;
  std::string text;    // what is stored: at most 11 bytes
  std::string number;  // the number typed for %, IFF, DUE, SPACE, GOTO, GOSUB
};

// What the dialog holds when Enter is pressed.
struct SyntaxInput {
  std::string percent, iff, due, space, go_to, gosub, text;  // the entry fields
  Kind selected = Kind::percent;                             // the radio button chosen
};

// Step 2 of Enter: the first field or button that makes a statement.
Statement take_statement(const SyntaxInput &input);
// The constant of a comparison as it is stored after the symbol: optional
// sign, the digits without leading blanks, cut at the first blank after a
// digit, a decimal point with what follows; at most `room` characters.
std::string comparison_constant(const std::string &typed, std::size_t room);

// Where the statement is entered.
struct SyntaxContext {
  int previous = kNoStatement;  // the last code
  int highest = 0;              // the table's highest step
  unsigned char cell = 0;       // the type byte under the form cursor
  bool relational = false;      // the form's own number differs from its referential one
  bool modify = false;          // Modify mode: the number checks only
};

enum class Verdict {
  accepted,
  refused,         // a sequencing rule: a fresh dialog follows
  refused_closes,  // a rule after which the dialog closes
  bad_number,      // a number check: the dialog stays open with its input
};

struct Check {
  Verdict verdict = Verdict::accepted;
  std::string text, title;
  ULONG style = MB_OK | MB_ERROR;
};

// Checks the statement against the statements entered before it (the
// entry state) and, when it is accepted, records what it leaves open. An
// INSERT on a non-key field of a relational form becomes SEARCH or GET.
Check check_statement(Statement &statement, const SyntaxContext &context, EntryState &state);

}  // namespace korvane::steps
