// Texts on the head line and the status rows, and the message boxes of data
// entry.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "entry/entry.h"
#include "message_box.h"
#include "kv/entry_messages.h"
#include "kv/form_tools.h"
#include "korvane/forms.h"
#include "kv/journal.h"
#include "korvane/records.h"
#include "korvane/screen.h"

namespace korvane::entry {

// Two routes carry the output here: put_text sets the colour pair and draws on one row, and
// message turns its views into C strings, beeps if asked and returns the box's answer. The line
// helpers fix colours, and some also the position and wording. Error codes fall from the specific
// to the general: store_failure passes a code without an entry message to library_error, which
// hands one without a file problem text to disk_error.
constexpr int kScreenColumns = 80;

void put_text(HWND hwnd, int row, int col, std::string_view text, LONG fg, LONG bg) {
  if (col < 0 || col >= kScreenColumns || text.empty()) return;
  // Text is cut at the right edge: column 67 leaves 80 - 67 = 13 cells, exactly enough for "<Last
  // record>".
  const std::size_t room = static_cast<std::size_t>(kScreenColumns - col);
  std::string line(text.substr(0, room));
  // A NUL inside the text would end it early; show it as a blank.
  for (char &ch : line)
    if (ch == '\0') ch = ' ';
  init_pair(fg, bg);
  mvaddstr(hwnd, row, col, line.c_str());
}

void head_text(HWND hwnd, int row, int col, std::string_view text) {
  put_text(hwnd, row, col, text, CLR_BLACK, CLR_DARKCYAN);
}

void status_text(HWND hwnd, int row, int col, std::string_view text) {
  put_text(hwnd, row, col, text, CLR_WHITE, CLR_BLACK);
}

void key_help_line(HWND hwnd) {
  put_text(hwnd, 26, 0, "<Ctrl F1>Search <F2>Index listing <F3>Update <F4>Insert <F7>Delete <F9>Repair", CLR_BLUE,
           CLR_BLACK);
}

void browse_help_line(HWND hwnd) {
  put_text(hwnd, 26, 0, "<Ctrl F1>,<F2,Insert>Search <PageDown>Next <PageUp>Prev <Home>First <End>Last", CLR_BLUE,
           CLR_BLACK);
}

ULONG message(HWND hwnd, std::string_view text, std::string_view title, ULONG style, bool beep) {
  if (beep) Beep();
  // A view need not end in a NUL, so both are copied; the copies must live until the box returns.
  const std::string t(text), c(title);
  return message_box(hwnd, t.c_str(), c.c_str(), style);
}

void library_error(HWND hwnd, int code, bool full_stop) {
  // Files that do not belong together are told as such, not as a disk error.
  std::string why = kv::records::open_problem_text(code);
  if (!why.empty()) {
    why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
    message(hwnd, why + ".", "Damaged files: run kvtool check", MB_OK | MB_ERROR);
    return;
  }
  // A journal that cannot be put back is named, with what to do about it.
  if (const auto problem = kv::journal::take_last_problem()) {
    message(hwnd, problem->journal + ": " + problem->reason + ".", "Damaged journal: run kvtool recover",
            MB_OK | MB_ERROR);
    return;
  }
  disk_error(hwnd, std::string_view(errfunc, strnlen(errfunc, ERRFUNC_SIZE)), code, full_stop);
}

void find_key_first(HWND hwnd) {
  message(hwnd, "Find any key record first.", "Ctrl-F1 or Alt-F1", MB_OK | MB_INFORMATION);
}

void key_not_found(HWND hwnd) {
  message(hwnd, "Key record could not be found.", std::string_view(indexKey, strnlen(indexKey, sizeof indexKey)),
          MB_OK | MB_ERROR);
}

void assign_form_file_first(HWND hwnd) {
  message(hwnd, "Assign and read forms file before any other option.", "Point-and-click File-Open.",
          MB_OK | MB_INFORMATION);
}

void store_failure(HWND hwnd, int code) {
  if (code == KV_REPAIR_DUPLICATE_KEY) code = DUPLICATE_KEY;
  const kv::forms::EntryMessage m = kv::forms::entry_message(code);
  if (m.text.empty()) return library_error(hwnd, code);
  const std::string key(indexKey, strnlen(indexKey, sizeof indexKey));
  const std::string_view title = code == DUPLICATE_KEY ? std::string_view(key) : m.title;
  const ULONG style = code == MISSING_KEY ? MB_ENTER | MB_QUERY : MB_OK | MB_ERROR;
  message(hwnd, m.text, title, style, code != DATA_FILE_FULL);
}

}  // namespace korvane::entry
