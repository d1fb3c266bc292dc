/*
 * Tells a failed library call with a beep and an error box whose title joins the caller's text and
 * the decimal code.
 */
#include "disk_error.h"

#include "korvane/screen.h"
#include "message_box.h"

namespace korvane {

std::string code_title(std::string_view where, int code) { return std::string(where) + std::to_string(code); }

void disk_error(HWND hwnd, std::string_view where, int code, bool full_stop) {
  Beep();
  const std::string title = code_title(where, code);
  message_box(hwnd, full_stop ? "Disk I/O error." : "Disk I/O error", title.c_str(), MB_OK | MB_ERROR);
}

}  // namespace korvane
