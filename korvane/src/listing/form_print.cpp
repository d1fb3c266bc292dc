// Printing the form to the printer device "PRN".
#include "form_print.h"

#include <os2.h>

#include "korvane/cells.h"
#include "korvane/screen.h"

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

void print_form() {
  const std::string text = form_print_text();
  if (text.empty()) return;  // no form on screen
  HFILE printer = 0;
  ULONG action = 0;
  if (DosOpen("PRN", &printer, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
              OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    return;
  ULONG written = 0;
  DosWrite(printer, text.data(), static_cast<ULONG>(text.size()), &written);
  DosClose(printer);
}

}  // namespace korvane::listing
