// Printing the form to the printer device "PRN".
#include "form_print.h"

#include <os2.h>

#include "korvane/cells.h"
#include "korvane/screen.h"
#include "listing_state.h"

namespace korvane::listing {
namespace {

constexpr int kLastRowColumns = 76;

char printed_cell(int row, int col) {
  const auto type = static_cast<unsigned char>(buf(row, col));
  const auto data = static_cast<unsigned char>(dbuf(row, col));
  if (type == CELL_NULL || type == CELL_BLANK_LABEL || data == END_OF_DATA) return ' ';
  const unsigned char ch = is_field_code(type) ? data : type;
  // Control bytes (a key's terminating zero, a field mark) print as blanks.
  return ch < 0x20 || ch == 0x7F ? ' ' : static_cast<char>(ch);
}

}  // namespace

std::string form_print_text() {
  std::string text;
  if (wbuf == nullptr || wdbuf == nullptr) return text;
  text.reserve(max_row * (max_col + 2));
  for (int row = 0; row < max_row; ++row) {
    const int columns = row == max_row - 1 ? kLastRowColumns : max_col;
    for (int col = 0; col < columns; ++col) text += printed_cell(row, col);
    text += "\n\r";
  }
  return text;
}

namespace {

// The printer job of the print command under way (F5, F6): every page goes
// into one job, opened with the first page and closed when the command ends.
bool g_in_job = false;
HFILE g_job = 0;

APIRET open_printer(HFILE &printer) {
  ULONG action = 0;
  return DosOpen("PRN", &printer, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                 OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
}

APIRET write_page(HFILE printer, const std::string &text) {
  ULONG written = 0;
  APIRET rc = DosWrite(printer, text.data(), static_cast<ULONG>(text.size()), &written);
  if (rc == NO_ERROR && written != text.size()) rc = ERROR_WRITE_FAULT;
  return rc;
}

}  // namespace

PrintJob::PrintJob() {
  g_in_job = true;
  g_job = 0;
}

PrintJob::~PrintJob() { finish(); }

APIRET PrintJob::finish() {
  g_in_job = false;
  if (g_job == 0) return NO_ERROR;
  const APIRET rc = DosClose(g_job);
  g_job = 0;
  return rc;
}

APIRET print_form() {
  const std::string text = form_print_text();
  if (text.empty()) return NO_ERROR;  // no form on screen
  if (g_in_job) {
    if (g_job == 0)
      if (const APIRET rc = open_printer(g_job); rc != NO_ERROR) return rc;
    return write_page(g_job, text);
  }
  HFILE printer = 0;
  APIRET rc = open_printer(printer);
  if (rc != NO_ERROR) return rc;
  rc = write_page(printer, text);
  // A printer command reports its own failure when it is closed.
  const APIRET closed = DosClose(printer);
  return rc != NO_ERROR ? rc : closed;
}

// A lost page must not pass for a printed one.
bool print_form_or_report(HWND hwnd) {
  const APIRET rc = print_form();
  if (rc == NO_ERROR) return true;
  disk_error(hwnd, "PRN : ", static_cast<int>(rc));
  return false;
}

}  // namespace korvane::listing
