// The statements of the interpreter, grouped by what they work on; each
// runs the statement of the current step (run_state().step).
#pragma once

#include <os2.h>

#include <string_view>

#include "steps/interpreter.h"

namespace korvane::steps {

// The number after the keyword ("IFF 12" gives 12); 0 without one.
int number_after(std::string_view text, std::size_t at);

// run_numbers.cpp: accumulators and fields.
Outcome run_load(HWND hwnd);
Outcome run_float(HWND hwnd);
Outcome run_operator(HWND hwnd, int code);
Outcome run_store(HWND hwnd);
Outcome run_percentage(HWND hwnd);
Outcome run_symbol_comparison(HWND hwnd, int code, std::size_t constant_at);
Outcome run_keyword_comparison(HWND hwnd, int code);

// run_printing.cpp: the printer.
Outcome run_printer_statement(HWND hwnd, int code);
Outcome run_comment_text(HWND hwnd);

// run_strings.cpp: MOVE/STRCMP, TO and WITH.
Outcome run_move(HWND hwnd);
Outcome run_to(HWND hwnd);
Outcome run_with(HWND hwnd);

// "Out of range." titled with the text that overflowed.
void out_of_range(HWND hwnd, std::string_view title);

}  // namespace korvane::steps
