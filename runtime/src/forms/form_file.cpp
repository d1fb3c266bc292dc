// The form file: up to 17 forms of 1920 bytes side by side, form n at
// (n - 1) * 1920. A stored form is 24 rows of 80 bytes:
//
//   bytes 0..78 of row r   type bytes of cells (r, 0) .. (r, 78)
//   byte  79 of row r      type byte of cell (r + 1, 0); a blank in row 23
//
// Readers ignore byte 79. The 1920 bytes of a form are locked for the time
// of each transfer; bytes past the end of the file read as blanks, so an
// unwritten slot loads as 1896 blank label cells.
#include <array>
#include <cstring>

#include "files/file_io.h"
#include "korvane/status.h"
#include "forms/grid.h"
#include "forms/paint.h"
#include "korvane/forms.h"
#include "kv/transfer.h"
#include "kv/task_mode.h"

namespace {

using namespace kv::forms;
using kv::files::File;

enum FormFileStatus { kOpen = -1, kPosition = -2, kLock = -3, kUnlock = -4, kTransfer = -5 };

using FormImage = std::array<unsigned char, FORM_BYTES>;

int finish(int code) { return errcde = code; }

constexpr kv::TransferCodes kFormCodes{kPosition, kLock, kTransfer, kPosition, kUnlock};

// Opens fmname; 0 or a status.
int open_form(File &file) {
  const std::string path = kv::files::name_in(fmname);
  if (kv::files::open_existing_on_drive(path, file.out()) != NO_ERROR) return kOpen;
  if (FPT < 0) return kPosition;
  return 0;
}

// The 1920 bytes of the form at FPT.
kv::LockedRange form_range(const File &file) {
  return kv::range_of(file.get(), static_cast<unsigned long>(FPT), FORM_BYTES);
}

// Whether the form's bytes came, though the file may not have been put back
// in place or unlocked after.
bool transferred(const kv::TransferResult &r) {
  return r.ok() || r.failed == kv::TransferStep::reposition || r.failed == kv::TransferStep::unlock;
}

void draw_loaded_cell(CellRun &run, int row, int col, unsigned char code) {
  if (is_field_code(code)) run.add(row, col, ' ', is_key_code(code) ? Ink::key_field : Ink::field);
  else if (row == max_row - 1 && col >= 76) run.add(row, col, ' ', Ink::reserved);
  else run.add(row, col, code == CELL_NULL || code == CELL_BLANK_LABEL ? ' ' : static_cast<char>(code), Ink::label);
}

// Puts the stored form into the cell buffers (and draws it when `draw`);
// returns the cell after the last field cell.
int load_cells(HWND hwnd, const FormImage &image, bool draw) {
  CellRun run(hwnd);
  int last = (max_row - 1) * max_col + 76;
  for (int r = 0; r < max_row; ++r) {
    for (int c = 0; c < max_col; ++c) {
      const unsigned char code = image[static_cast<std::size_t>(r * FORM_ROW_BYTES + c)];
      const int i = r * max_col + c;
      wdbuf[i] = ' ';
      wbuf[i] = temp_buffer[i] = static_cast<char>(code);
      if (is_field_code(code)) {
        last = i;
        form_has_fields = 1;
      }
      if (draw) draw_loaded_cell(run, r, c, code);
    }
  }
  return last + 1;
}

// Open, lock, read, load, unlock: the part of form_rd that touches the file
// and the buffers.
int load_form(HWND hwnd, bool draw) {
  if (wbuf == nullptr || wdbuf == nullptr || temp_buffer == nullptr) return finish(kOpen);
  File file;
  if (const int rc = open_form(file); rc != 0) return finish(rc);
  FormImage image;
  image.fill(' ');  // whatever lies past the end of the file stays blank
  const kv::TransferResult r = kv::locked_read(form_range(file), image.data(), FORM_BYTES);
  if (!transferred(r)) return finish(kv::transfer_code(r, kFormCodes));
  form_has_fields = 0;
  const int end = load_cells(hwnd, image, draw);
  eod_row = end / max_col;
  eod_col = end % max_col;
  if (end < kCells) wdbuf[end] = END_OF_DATA;
  if (const int rc = kv::transfer_code(r, kFormCodes); rc != 0) return finish(rc);
  return finish(0);
}

}  // namespace

namespace kv::forms {

int load_form_quietly() { return load_form(0, false); }

}  // namespace kv::forms

extern "C" void form_fpt(void) {
  if (form_number >= 1 && form_number <= FORM_SLOTS) FPT = (form_number - 1) * FORM_BYTES;
}

extern "C" int form_rd(HWND hwnd) {
  show_cursor(hwnd, false);
  clear(hwnd);
  paint_text(hwnd, 24, 64, "Form loading....", Ink::status);
  cur_row = 1;
  cur_col = 1;
  if (const int rc = load_form(hwnd, true); rc != 0) return rc;
  Beep();
  paint_text(hwnd, 24, 64, "                ", Ink::status);
  hom_cur(hwnd);
  kv::set_mode(kv::TaskMode::kReady);
  show_cursor(hwnd, true);
  return finish(0);
}

extern "C" int form_wr(HWND hwnd) {
  paint_text(hwnd, 24, 64, "Form writing....", Ink::status);
  if (wbuf == nullptr) return finish(kOpen);
  FormImage image;
  for (int r = 0; r < max_row; ++r) {
    unsigned char *row = image.data() + r * FORM_ROW_BYTES;
    std::memcpy(row, wbuf + r * max_col, max_col);
    row[max_col] = r + 1 < max_row ? static_cast<unsigned char>(wbuf[(r + 1) * max_col]) : ' ';
  }
  File file;
  if (const int rc = open_form(file); rc != 0) return finish(rc);
  const kv::TransferResult r = kv::locked_write(form_range(file), image.data(), FORM_BYTES);
  if (const int rc = kv::transfer_code(r, kFormCodes); rc != 0) return finish(rc);
  paint_text(hwnd, 24, 64, "                ", Ink::status);
  return finish(0);
}
