// Typing the referential form number into cells (23, 77) and (23, 78) when
// opening a form found it missing or wrong; a number 1 to 16 stores the
// form and opening goes on.
#include "designer/designer_state.h"
#include "handlers.h"
#include "korvane/forms.h"
#include "korvane/screen.h"

namespace korvane {
namespace {

constexpr int kRow = REFERENCE_ROW;
constexpr int kFirst = REFERENCE_COL;
constexpr int kSecond = REFERENCE_COL + 1;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void draw_digit(HWND hwnd, int col) {
  init_pair(CLR_DARKBLUE, CLR_DARKCYAN);
  mvaddch(hwnd, kRow, col, buf(kRow, col));
}

// The two cells as a form number; 0 unless both hold digits.
int typed_number() {
  const char a = buf(kRow, kFirst), b = buf(kRow, kSecond);
  if (!is_digit(a) || !is_digit(b)) return 0;
  return (a - '0') * 10 + (b - '0');
}

MRESULT take_number(HWND hwnd) {
  cur_row = kRow;
  cur_col = kFirst;
  const int number = typed_number();
  if (number >= 1 && number <= 16) {
    if (const int rc = form_wr(hwnd); rc != 0) {
      disk_error(hwnd, "form_wr() : ", rc);
      return restore_cursor(hwnd);
    }
    end_reference_prompt();
    return open_form_files(hwnd);
  }
  Beep();
  WinMessageBox(HWND_DESKTOP, hwnd, "Reference no. > 16 or zero.", "Error:", 0, MB_CANCEL | MB_ERROR);
  buf(kRow, kFirst) = buf(kRow, kSecond) = ' ';
  init_pair(CLR_BLACK, CLR_DARKCYAN);
  mvaddstr(hwnd, kRow, kFirst, "  ");
  return restore_cursor(hwnd);
}

// The entry stays within the two cells whatever the cursor held before.
void keep_cursor_on_cells() {
  if (cur_row != kRow || cur_col < kFirst || cur_col > kSecond) {
    cur_row = kRow;
    cur_col = kFirst;
  }
}

}  // namespace

MRESULT take_referential_number(HWND hwnd, USHORT chr) {
  if (wbuf == nullptr || chr < 0x20 || chr > 0x7E) return restore_cursor(hwnd);
  keep_cursor_on_cells();
  WinShowCursor(hwnd, FALSE);
  buf(cur_row, cur_col) = static_cast<char>(chr);
  draw_digit(hwnd, cur_col);
  if (cur_col + 1 <= kSecond) {
    ++cur_col;
    return restore_cursor(hwnd);
  }
  return take_number(hwnd);
}

MRESULT end_referential_number(HWND hwnd) {
  if (wbuf == nullptr) return 0;
  keep_cursor_on_cells();
  if (cur_col != kSecond) return 0;  // nothing typed yet: the cursor stays hidden
  // One digit: it becomes the second, with a leading zero.
  buf(kRow, kSecond) = buf(kRow, kFirst);
  buf(kRow, kFirst) = '0';
  draw_digit(hwnd, kFirst);
  draw_digit(hwnd, kSecond);
  return take_number(hwnd);
}

}  // namespace korvane
