// The statement codes of step programs and the entry state that the Syntax
// dialog, the Source dialog's listing and the interpreter share. The last
// code is the library's step_code and the step counter its step_count.
#pragma once

namespace korvane::steps {

// The code of each statement, kept in step_code while it is entered or run.
enum StepCode : int {
  kNoStatement = 0,
  kForm = 1,
  kLoad = 2,
  kFloat = 3,
  kAdd = 4,
  kSubtract = 5,
  kMultiply = 6,
  kDivide = 7,
  kEqual = 8,
  kNotEqual = 9,
  kGreater = 10,
  kGreaterEqual = 11,
  kLess = 12,
  kLessEqual = 13,
  kIff = 14,
  kPercent = 15,
  kDue = 16,
  kStore = 17,
  kGoto = 18,
  kSearchGet = 19,
  kInsert = 20,
  kUpdate = 21,
  kDelete = 22,
  kClose = 23,
  kHalt = 24,
  kGosub = 25,
  kReturn = 26,
  kCls = 27,
  kMoveStrcmp = 28,
  kToWith = 29,
  kPrinter = 30,
  kFormFeed = 31,
  kLineFeed = 32,
  kCarriageReturn = 33,
  kSpace = 34,
  kPrint = 35,
  kCommentStart = 36,
  kCommentEnd = 37,
  kCommentText = 38,
};

constexpr bool is_operator(int code) { return code >= kAdd && code <= kDivide; }
constexpr bool is_comparison(int code) { return code >= kEqual && code <= kLessEqual; }

// What the statements entered so far have left open.
enum class OutputMark { none = 0, insert = 1, printer = 7 };
enum class RecordChoice { none, search, get };

struct EntryState {
  bool form_seen = false;
  OutputMark output = OutputMark::none;
  bool gosub_pending = false;
  bool move_pending = false;
  bool strcmp_pending = false;
  RecordChoice choice = RecordChoice::none;
  bool modify = false;  // the next Enter rewrites the step the Source dialog chose
};

EntryState &entry_state();
// The last code and every mark cleared (Modify mode stays).
void clear_entry_state();

}  // namespace korvane::steps
