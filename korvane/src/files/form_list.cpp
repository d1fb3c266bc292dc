// The form list of the open form file (File-Open, Form-Option): one row per
// form slot with the first 37 bytes of its stored form, and the selection
// that Up and Down move over it.
#include <cstring>

#include "handlers.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "korvane/status.h"
#include "kv/app_shell.h"
#include "kv/files.h"
#include "kv/transfer.h"

namespace korvane {
namespace {

constexpr int kFirstListRow = 3;
constexpr int kLastListRow = 18;
constexpr int kListColumn = 16;
constexpr int kListedForms = 16;
constexpr int kShownBytes = 37;  // drawn at columns 19 to 55
constexpr int kNoReference = 32;

class FormFile {
 public:
  bool open(const char *name) { return kv::files::open_existing(name, file_.out()) == NO_ERROR; }
  // Reads `count` bytes at `offset` under a lock on exactly those bytes;
  // bytes past the end of the file stay blank. 0 or the list's status.
  int read(long offset, char *into, ULONG count) {
    std::memset(into, ' ', count);
    constexpr kv::TransferCodes kListCodes{KV_LIST_SEEK_FAILED, KV_LIST_LOCK_FAILED, KV_LIST_READ_FAILED,
                                           KV_LIST_SEEK_FAILED, KV_LIST_UNLOCK_FAILED};
    const kv::TransferResult r =
        kv::locked_read(kv::range_of(file_.get(), static_cast<unsigned long>(offset), count), into, count);
    if (r.ok() && r.got < count) std::memset(into + r.got, ' ', count - r.got);
    return kv::transfer_code(r, kListCodes);
  }

 private:
  kv::files::File file_;
};

// Two digits, or a blank and a digit, are a form number; anything else
// tells of no related form.
int reference_of(const char digits[2]) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digit(digits[0]) && digit(digits[1])) return (digits[0] - '0') * 10 + (digits[1] - '0');
  if (digits[0] == ' ' && digit(digits[1])) return digits[1] - '0';
  if (digit(digits[0]) && digits[1] == ' ') return digits[0] - '0';
  return kNoReference;
}

// The list's box, white on blue, over its shadow with the keys that work.
// The arrows beside the list column say that Up and Down move the selection.
constexpr kv::shell::BoxLine kFrameLines[] = {
    {1, 16, "^"}, {2, 16, "|"}, {20, 16, "|"}, {21, 16, "v"}, {1, 28, "DIRECTORY/FILES"}};
constexpr kv::shell::ShadowedBox kFrame = {
    {2, 22, 17, 55}, {22, 25, "<Up Arrow> <Down Arrow> <Enter>"}, CLR_WHITE, CLR_BLUE, {1, 21, 16, 54}, kFrameLines};

void draw_frame(HWND hwnd) { kv::shell::draw_shadowed_box(hwnd, kFrame); }

// The root directory of the form file's drive becomes that drive's
// current directory.
void root_of_form_drive() {
  if (fmname[0] == '\0' || fmname[1] != ':') return;
  const char root[4] = {fmname[0], ':', '\\', '\0'};
  DosSetCurrentDir(root);
}

int list_status(int code) { return errcde = code; }

}  // namespace

int list_forms(HWND hwnd) {
  // The list starts on its first form, whatever was selected before.
  auto &program = state();
  program.form_index = 0;
  program.list_row = kFirstListRow;
  FPT = 0;
  WinShowCursor(hwnd, FALSE);
  PVOID memory = nullptr;
  if (DosAllocMem(&memory, FORM_BYTES, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR)
    return list_status(KV_LIST_NO_MEMORY);
  struct Release {
    PVOID p;
    ~Release() { DosFreeMem(p); }
  } release{memory};
  char *slot = static_cast<char *>(memory);

  if (cur_form >= 0 && cur_form < MXFILS && (CurDat[cur_form].Flag == 'O' || CurDat[cur_form].Flag == '0'))
    do_Close();  // read ('O') or only opened: its handles go either way
  root_of_form_drive();
  FormFile file;
  if (!file.open(fmname)) return list_status(KV_LIST_OPEN_FAILED);

  draw_frame(hwnd);
  for (int form = 0; form < kListedForms; ++form) {
    const long at = static_cast<long>(form) * FORM_BYTES;
    if (const int rc = file.read(at, slot, kShownBytes); rc != 0) return list_status(rc);
    for (int k = 0; k < kShownBytes; ++k)
      if (slot[k] == '\t' || slot[k] == '\0') slot[k] = ' ';
    slot[kShownBytes] = '\0';
    const int row = kFirstListRow + form;
    init_pair(CLR_WHITE, CLR_BLUE);
    mvaddstr(hwnd, row, 19, slot);
    init_pair(CLR_WHITE, CLR_CYAN);
    mvaddch(hwnd, row, kListColumn, ' ');
    char digits[2];
    if (const int rc = file.read(at + REFERENCE_STORED, digits, 2); rc != 0) return list_status(rc);
    related_forms[form] = reference_of(digits);
  }
  Beep();
  cur_row = kFirstListRow;
  cur_col = kListColumn;
  wmove(hwnd, cur_row, cur_col);
  return list_status(0);
}

// The selection moves over rows 3 to 18; above the first row it starts
// again at the first form without moving the cursor.
MRESULT form_list_up(HWND hwnd) {
  auto &program = state();
  if (program.list_row - 1 < kFirstListRow) {
    program.form_index = 0;
    program.list_row = kFirstListRow;
    FPT = 0;
    return 0;
  }
  --program.form_index;
  --program.list_row;
  FPT -= FORM_BYTES;
  cur_row = program.list_row;
  cur_col = kListColumn;
  return restore_cursor(hwnd);
}

MRESULT form_list_down(HWND hwnd) {
  auto &program = state();
  if (program.list_row + 1 > kLastListRow) return 0;
  ++program.form_index;
  ++program.list_row;
  FPT += FORM_BYTES;
  cur_row = program.list_row;
  cur_col = kListColumn;
  return restore_cursor(hwnd);
}

}  // namespace korvane
