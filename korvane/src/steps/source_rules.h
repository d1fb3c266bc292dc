// The listing's own sequencing rules: each listed statement is checked
// against the last code (step_code) and the entry state that the statements
// listed before it left.
#pragma once

#include <string_view>

namespace korvane::steps {

// What the form on the screen says about the step's cell.
struct ListedCell {
  unsigned char code = 0;       // the type byte of the step's cell in wbuf
  bool relational = false;      // own number differs from the referential one
  bool form_is_step_s = false;  // the form on the screen is the step's form
};

// A refused statement's message box; text null when it was accepted.
struct Refusal {
  const char *text = nullptr;
  const char *title = "Error:";
  explicit operator bool() const { return text != nullptr; }
};

// Checks one listed statement; an accepted one sets step_code and the
// marks, a refused one leaves them as they were.
Refusal check_listed(std::string_view statement, const ListedCell &cell);

}  // namespace korvane::steps
