// PRINTER, PRINT, SPACE, FF, LF, CR and comments to the printer.
#include <algorithm>
#include <string>

#include "entry/entry.h"
#include "korvane/screen.h"
#include "listing/form_print.h"
#include "steps/printer_output.h"
#include "steps/statements.h"

namespace korvane::steps {
namespace {

constexpr int kMostBlanks = 79;

// A printer that cannot be written ends the run: its page is lost.
Outcome printed(HWND hwnd, APIRET rc) {
  if (rc == NO_ERROR) return {};
  disk_error(hwnd, "PRN : ", static_cast<int>(rc));
  return {Flow::end_error};
}

Outcome flush_comment(HWND hwnd) {
  RunState &rs = run_state();
  const std::string line = rs.comment + "\n\r";
  rs.comment.clear();
  return printed(hwnd, print_bytes(line));
}

}  // namespace

Outcome run_printer_statement(HWND hwnd, int code) {
  RunState &rs = run_state();
  step_code = code;
  switch (code) {
    case kPrinter:
      if (const APIRET rc = open_printer(); rc != NO_ERROR) return printed(hwnd, rc);
      return printed(hwnd, print_bytes("\r\n"));
    case kPrint: return printed(hwnd, print_bytes(listing::form_print_text()));
    case kSpace: {
      // The blanks come from a buffer of 80 bytes: never more than 79.
      const int n = std::clamp(number_after(rs.step.text, 6), 0, kMostBlanks);
      return printed(hwnd, print_bytes(std::string(static_cast<std::size_t>(n), ' ')));
    }
    case kFormFeed: return printed(hwnd, print_bytes("\x0C"));
    case kLineFeed: return printed(hwnd, print_bytes("\n\r"));
    case kCarriageReturn: return printed(hwnd, print_bytes("\r"));
    case kCommentStart: rs.comment.clear(); return {};
    case kCommentEnd:
      if (rs.comment.empty()) return {};
      return flush_comment(hwnd);
    default: return {};
  }
}

Outcome run_comment_text(HWND hwnd) {
  RunState &rs = run_state();
  for (const char c : rs.step.text) {
    rs.comment += c;
    if (rs.comment.size() >= kCommentBytes)
      if (const Outcome o = flush_comment(hwnd); o.flow != Flow::next) return o;
  }
  return {};
}

}  // namespace korvane::steps
