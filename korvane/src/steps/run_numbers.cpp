// LOAD, FLOAT, the operators, STORE, percentages and comparisons: the two
// accumulators and the numbers of the step's field.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "korvane/screen.h"
#include "korvane/status.h"
#include "message_box.h"
#include "steps/field_values.h"
#include "steps/statements.h"

namespace korvane::steps {
namespace {

// The step's field read as a number: decimal when its digits have a point.
struct Operand {
  // Decides which members count: a decimal operand leaves integer at 0, in_range true and text
  // empty, while an integer operand fills value as well.
  bool decimal = false;
  double value = 0;
  long integer = 0;
  bool in_range = true;
  std::string text;
};

Operand field_operand() {
  const StepRecord &s = run_state().step;
  Operand o;
  const std::vector<int> digits = digit_cells(s.row, s.col);
  // The point is looked for first, because parse_integer_cells would stop at it and lose the
  // decimals.
  if (has_decimal_point(digits)) {
    o.decimal = true;
    o.value = parse_decimal(digits);
    return o;
  }
  const std::vector<int> field = field_cells(s.row, s.col);
  const IntegerValue v = parse_integer_cells(field);
  o.integer = v.value;
  o.value = static_cast<double>(v.value);
  o.in_range = v.in_range;
  o.text = field_text(field);
  return o;
}

std::string accumulator_text(const RunState &rs, bool decimal) {
  if (!decimal) return std::to_string(rs.accumulator);
  char text[64];
  // %g keeps six significant digits, so 1234567 appears in the message as 1.23457e+06.
  std::snprintf(text, sizeof text, "%g", rs.decimal);
  return text;
}

Outcome divided_by_zero(HWND hwnd, const RunState &rs, bool decimal) {
  const std::string text = "Error: Number " + accumulator_text(rs, decimal) + " divided by 0.";
  message_box(hwnd, text.c_str(), "OOP is terminated.", MB_CANCEL | MB_ERROR);
  errcde = KV_STEP_REFUSED;
  return {Flow::end_error};
}

// An overflowing result ends the run: the accumulator cannot hold it.
Outcome overflowed(HWND hwnd, const std::string &title) {
  out_of_range(hwnd, title);
  errcde = KV_STEP_REFUSED;
  return {Flow::end_error};
}

// Integer arithmetic with its overflow detected; false on overflow.
bool integer_op(int code, long a, long b, long &result) {
  switch (code) {
    case kAdd: return !__builtin_add_overflow(a, b, &result);
    case kSubtract: return !__builtin_sub_overflow(a, b, &result);
    case kMultiply: return !__builtin_mul_overflow(a, b, &result);
    default:
      // The quotient would be one more than LONG_MAX. A zero divisor must be excluded by the
      // caller, as run_operator does.
      if (a == LONG_MIN && b == -1) return false;
      // The quotient is truncated towards zero: 7 / 2 gives 3 and -7 / 2 gives -3.
      result = a / b;
      return true;
  }
}

double decimal_op(int code, double a, double b) {
  switch (code) {
    case kAdd: return a + b;
    case kSubtract: return a - b;
    case kMultiply: return a * b;
    default: return a / b;
  }
}

template <class Number>
bool relation(int code, Number a, Number b) {
  switch (code) {
    case kEqual: return a == b;
    case kNotEqual: return a != b;
    case kGreater: return a > b;
    case kGreaterEqual: return a >= b;
    case kLess: return a < b;
    default: return a <= b;
  }
}

// The decimal STORE: the accumulator written with the field's decimals.
Outcome store_decimal(HWND hwnd, bool mark_point) {
  RunState &rs = run_state();
  // Tested before the form is touched, so a refused result leaves the field as it was.
  if (!std::isfinite(rs.decimal)) return overflowed(hwnd, rs.step.text);
  // The point has to be in place before the write, since write_decimal takes the number of
  // decimals from the cells after it.
  if (mark_point) mark_decimal_point(hwnd, rs.step.row, rs.step.col);
  write_decimal(hwnd, rs.step.row, rs.step.col, rs.decimal);
  rs.last_operator = 0;
  rs.stored = true;
  return {};
}

}  // namespace

// Shows the message and nothing more; the caller decides whether the run waits, as run_load does,
// or ends, as overflowed does.
void out_of_range(HWND hwnd, std::string_view title) {
  // message_box needs a NUL-terminated text, which a string_view does not promise.
  const std::string t(title);
  message_box(hwnd, "Out of range.", t.c_str(), MB_CANCEL | MB_ERROR);
}

Outcome run_load(HWND hwnd) {
  RunState &rs = run_state();
  step_code = kLoad;
  rs.mode = kLoad;
  // Makes the first decimal STORE or percentage after this LOAD mark the point in its target
  // field.
  rs.stored = false;
  const std::vector<int> field = field_cells(rs.step.row, rs.step.col);
  const IntegerValue v = parse_integer_cells(field);
  if (!v.in_range) {
    // The user corrects the field and continues, which loads again.
    out_of_range(hwnd, field_text(field));
    return {Flow::wait};
  }
  rs.accumulator = rs.last_integer = v.value;
  return {};
}

Outcome run_float(HWND hwnd) {
  (void)hwnd;
  RunState &rs = run_state();
  step_code = kFloat;
  rs.mode = kFloat;
  // A field without a point is accepted too: 12 is taken as 12.0.
  rs.decimal = field_operand().value;
  return {};
}

// Stays in integer arithmetic while the mode is kLoad and the field has no point. One decimal
// operand moves the run to the decimal accumulator until the next LOAD: with 7 loaded, dividing by
// 2 gives 3, but dividing by 2.0 gives 3.5.
Outcome run_operator(HWND hwnd, int code) {
  RunState &rs = run_state();
  step_code = code;
  const Operand o = field_operand();
  if (o.decimal || rs.mode != kLoad) {
    if (!o.in_range) return overflowed(hwnd, o.text);
    // A decimal operand makes the result decimal.
    const double left = rs.mode == kLoad ? static_cast<double>(rs.accumulator) : rs.decimal;
    // The mode is still the one before this operator here, so the message shows the accumulator
    // that holds the dividend.
    if (code == kDivide && o.value == 0.0) return divided_by_zero(hwnd, rs, rs.mode != kLoad);
    rs.decimal = decimal_op(code, left, o.value);
    rs.last_operand = o.value;
    rs.last_operator = code;
    rs.mode = kFloat;
    if (!std::isfinite(rs.decimal)) return overflowed(hwnd, rs.step.text);
    return {};
  }
  if (!o.in_range) return overflowed(hwnd, o.text);
  if (code == kDivide && o.integer == 0) return divided_by_zero(hwnd, rs, false);
  long result = 0;
  if (!integer_op(code, rs.accumulator, o.integer, result)) return overflowed(hwnd, rs.step.text);
  rs.accumulator = rs.last_integer = result;
  // Tells run_store that the result is in last_integer; a decimal operator leaves its own code
  // here instead.
  rs.last_operator = kIntegerOperation;
  return {};
}

Outcome run_store(HWND hwnd) {
  RunState &rs = run_state();
  // The preceding statement's code helps choose between integer and decimal, so it is saved before
  // being overwritten.
  const int before = step_code;
  step_code = kStore;
  // The last case covers a repeated STORE: after LOAD, a second target receives the same integer
  // although last_operator has been cleared.
  const bool integer = before == kLoad || (is_operator(before) && rs.last_operator == kIntegerOperation) ||
                       (before == kStore && rs.mode == kLoad);
  if (integer) {
    write_integer(hwnd, rs.step.row, rs.step.col, rs.last_integer);
    rs.last_operator = 0;
    rs.stored = true;
    return {};
  }
  const bool decimal_before = before == kFloat || (is_operator(before) && rs.last_operator != kIntegerOperation);
  return store_decimal(hwnd, !rs.stored && decimal_before);
}

Outcome run_percentage(HWND hwnd) {
  RunState &rs = run_state();
  // The number starts at the second character of the statement: 15 there gives q = 0.15, which
  // turns an accumulator of 200 into 30.
  const double q = std::strtod(rs.step.text.c_str() + 1, nullptr) / 100.0;
  const bool integer_base =
      step_code == kLoad || (step_code != kFloat && (rs.mode == kLoad || rs.last_operator == kIntegerOperation));
  // The result always goes to the decimal accumulator, so an integer base survives: after LOAD of
  // 200, 15 and then 10 percent give 30 and 20. A decimal base is replaced, and the same steps
  // after FLOAT give 30 and 3.
  rs.decimal = q * (integer_base ? static_cast<double>(rs.accumulator) : rs.decimal);
  const bool mark = !rs.stored;
  // After a STORE the code stays kStore, so in integer mode a STORE that follows still writes
  // last_integer, not the percentage.
  if (step_code != kStore) step_code = kPercent;
  return store_decimal(hwnd, mark);
}

Outcome run_symbol_comparison(HWND hwnd, int code, std::size_t constant_at) {
  RunState &rs = run_state();
  const std::string constant = rs.step.text.size() > constant_at ? rs.step.text.substr(constant_at) : "";
  // Read before step_code changes, as it selects the integer or the decimal comparison.
  const bool after_load = step_code == kLoad;
  step_code = code;
  if (after_load) {
    const IntegerValue v = parse_integer_text(constant);
    // The constant is part of the program: it cannot be corrected on the
    // form, so the run ends.
    if (!v.in_range) return overflowed(hwnd, rs.step.text.size() > 3 ? rs.step.text.substr(3) : "");
    rs.compare = relation(code, rs.accumulator, v.value);
    return {};
  }
  rs.compare = relation(code, rs.decimal, std::strtod(constant.c_str(), nullptr));
  return {};
}

// The field against the accumulator of the current mode.
Outcome run_keyword_comparison(HWND hwnd, int code) {
  RunState &rs = run_state();
  step_code = code;
  const Operand o = field_operand();
  if (!o.in_range) return overflowed(hwnd, o.text);
  if (rs.mode == kLoad && !o.decimal) {
    rs.compare = relation(code, rs.accumulator, o.integer);
  } else {
    const double left = rs.mode == kLoad ? static_cast<double>(rs.accumulator) : rs.decimal;
    rs.compare = relation(code, left, o.value);
  }
  rs.last_operand = o.value;
  return {};
}

}  // namespace korvane::steps
