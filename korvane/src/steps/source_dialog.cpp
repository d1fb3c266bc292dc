// The Source dialog: the listing of the step program in pages of 20 with
// its checks and the HALT that closes an unterminated program, and the
// edits Swap, Delete and Modify.
#include "steps/source_dialog.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "kv/dialogs/dialog_support.h"
#include "handlers.h"
#include "program_states.h"
#include "kv/form_tools.h"
#include "korvane/screen.h"
#include "korvane/status.h"
#include "korvane/table.h"
#include "kv/table_format.h"
#include "message_box.h"
#include "steps/source_rules.h"
#include "steps/step_codes.h"
#include "steps/step_messages.h"

namespace korvane {

using namespace kv::dialogs;
namespace {

using steps::entry_state;

constexpr int kFirstListRow = 7;
constexpr int kPageSteps = 20;
constexpr int kMarkColumn = 45;

// The step the next List begins with.
int list_start = 1;
// The last page was full and every statement on it was accepted: the next
// page goes on checking against its last statement instead of starting
// afresh, so that a program longer than a page is not refused at the page's
// first step.
bool page_continues = false;

HWND owner_of(HWND dlg) { return dialog_caller(dlg); }

std::string entry_text(HWND dlg, USHORT id) {
  std::array<char, 8> text{};
  WinQueryDlgItemText(dlg, id, static_cast<LONG>(text.size()), text.data());
  return text.data();
}

// The whole text as a decimal number; 0 for anything else, which no step has.
long number_in(const std::string &text) {
  char *end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  return end != nullptr && *end == '\0' ? n : 0;
}

std::string range_title() { return "0 < n > " + std::to_string(tbl_highest()); }

// Step # (or To #): nullopt after telling the user what is wrong.
std::optional<int> read_number(HWND dlg, USHORT id, const char *missing, ULONG missing_style, const char *invalid) {
  const std::string text = entry_text(dlg, id);
  if (text.empty()) {
    message_box(dlg, missing, "Missing:", missing_style | MB_QUERY);
    return std::nullopt;
  }
  const long n = number_in(text);
  if (n < 1 || n > tbl_highest()) {
    message_box(dlg, invalid, range_title().c_str(), MB_OK | MB_ERROR);
    return std::nullopt;
  }
  return static_cast<int>(n);
}

std::optional<int> read_step_number(HWND dlg) {
  return read_number(dlg, SID_STEP, "Enter the Step #.", MB_ENTER, "Invalid Step #.");
}
std::optional<int> read_to_number(HWND dlg) {
  return read_number(dlg, SID_TO, "Enter the To #.", MB_OK, "Invalid To #.");
}

unsigned char *element_of(int step) { return tbl_element(step) != nullptr ? tbl_current : nullptr; }

// ---- The listing area ----------------------------------------------------

void draw_listing_area(HWND hwnd) {
  // The area covers the clock, the date and the key help line from their
  // second character on; their first goes too, so that no stray letter of
  // them stands beside the listing.
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, ROW_CLOCK, ROW_MESSAGE, 0, 0);
  init_pair(CLR_WHITE, CLR_DARKBLUE);
  fill_area(hwnd, 6, 26, 1, 45);
  mvaddstr(hwnd, 6, 1, "STEP #  FORM #  ROW #  COL #  SYNTAX");
}

// Step number, form, row and column of a listed step on row r.
void show_numbers(HWND hwnd, int r, int step, const kv::table::Step &s) {
  init_pair(CLR_WHITE, CLR_DARKBLUE);
  fill_area(hwnd, r, r, 1, 44);
  mvprintw(hwnd, r, 3, const_cast<char *>("%d"), step);
  mvprintw(hwnd, r, 11, const_cast<char *>("%d"), s.form);
  mvprintw(hwnd, r, 19, const_cast<char *>("%d"), s.row);
  mvprintw(hwnd, r, 26, const_cast<char *>("%d"), s.col);
}

void show_line(HWND hwnd, int r, int step, const kv::table::Step &s) {
  show_numbers(hwnd, r, step, s);
  mvaddstr(hwnd, r, 32, s.statement.c_str());
}

bool on_the_grid(int row, int col) { return row >= 0 && row < max_row && col >= 0 && col < max_col; }

steps::ListedCell cell_of(const kv::table::Step &s) {
  steps::ListedCell cell;
  if (wbuf != nullptr && on_the_grid(s.row, s.col)) cell.code = static_cast<unsigned char>(buf(s.row, s.col));
  cell.relational = is_relational_form();
  cell.form_is_step_s = kv::records::own_number() == s.form;
  return cell;
}

void mark_refused(HWND hwnd, int r) {
  init_pair(CLR_RED, CLR_DARKBLUE);
  mvaddstr(hwnd, r, kMarkColumn, "X");
  init_pair(CLR_WHITE, CLR_DARKBLUE);
}

// The program ends at the empty step p: what is still open is reported,
// and HALT is written there with the cell the form cursor is on.
void end_of_program(HWND dlg, int p, int r) {
  const steps::EntryState &s = entry_state();
  if (s.gosub_pending) message_box(dlg, "Without ending GOSUB.", "Missing: RETURN.", MB_OK | MB_ERROR);
  if (s.move_pending) message_box(dlg, "Without ending MOVE.", "Missing: TO.", MB_OK | MB_ERROR);
  if (s.strcmp_pending) message_box(dlg, "Without ending STRCMP.", "Missing: WITH.", MB_OK | MB_ERROR);
  unsigned char *element = element_of(p);
  if (element == nullptr) return;
  kv::table::Step halt;
  halt.form = std::max(0, kv::records::own_number());
  halt.row = cur_row;
  halt.col = cur_col;
  halt.statement = "HALT";
  kv::table::write_step(element, halt);
  show_line(owner_of(dlg), r, p, kv::table::read_step(element));
  step_count = p;
  step_code = steps::kHalt;
  list_start = p + 1;
}

// errcde while a page is listed: 0, or kRefusedStep once a step was refused.
constexpr int kRefusedStep = -1;

void list_page(HWND dlg) {
  const HWND hwnd = owner_of(dlg);
  draw_listing_area(hwnd);
  errcde = 0;
  if (!page_continues || list_start == 1) steps::clear_entry_state();
  page_continues = false;
  const long last = tbl_highest();
  int p = list_start;
  for (int r = kFirstListRow; p < list_start + kPageSteps && p <= last; ++p, ++r) {
    // A HALT ends the page; the next List shows the same page again.
    if (step_code == steps::kHalt) {
      if (errcde == kRefusedStep) step_code = steps::kNoStatement;
      return;
    }
    const unsigned char *element = element_of(p);
    if (element == nullptr) break;
    const kv::table::Step s = kv::table::read_step(element);
    show_numbers(hwnd, r, p, s);
    if (s.statement.empty()) {
      end_of_program(dlg, p, r);
      return;
    }
    if (on_the_grid(s.row, s.col)) {
      cur_row = s.row;
      cur_col = s.col;
    }
    mvaddstr(hwnd, r, 32, s.statement.c_str());
    if (const steps::Refusal no = steps::check_listed(s.statement, cell_of(s))) {
      message_box(dlg, no.text, no.title, MB_OK | MB_ERROR);
      mark_refused(hwnd, r);
      errcde = kRefusedStep;
    }
  }
  if (errcde == kRefusedStep) step_code = steps::kNoStatement;
  page_continues = errcde == 0 && p <= last;
  list_start = p > last ? 1 : p;
}

// ---- The edits -------------------------------------------------------------

void swap(HWND dlg) {
  const auto n = read_step_number(dlg);
  if (!n) return;
  const auto m = read_to_number(dlg);
  if (!m) return;
  unsigned char *a = element_of(*n);
  unsigned char *b = element_of(*m);
  if (a != nullptr && b != nullptr) kv::table::swap_steps(a, b);
  list_start = 1;
  list_page(dlg);
}

void remove(HWND dlg) {
  const auto n = read_step_number(dlg);
  if (!n) return;
  int m = *n;
  if (!entry_text(dlg, SID_TO).empty()) {
    const auto to = read_to_number(dlg);
    if (!to) return;
    if (*to < *n) {
      message_box(dlg, "Invalid To #.", "Error: Step # > To #.", MB_OK | MB_ERROR);
      return;
    }
    m = *to;
  }
  // The steps after the range move down; the last ones keep their records.
  const long last = tbl_highest();
  for (long from = m + 1, to = *n; from <= last; ++from, ++to) {
    const unsigned char *source = element_of(static_cast<int>(from));
    unsigned char *target = element_of(static_cast<int>(to));
    if (source == nullptr || target == nullptr) break;
    kv::table::copy_step(target, source);
  }
  list_start = 1;
  list_page(dlg);
}

// Chooses the step the next Enter in the Syntax dialog rewrites.
bool modify(HWND dlg) {
  steps::EntryState &s = entry_state();
  s.modify = true;
  s.move_pending = false;
  const auto n = read_step_number(dlg);
  if (!n) return false;
  const HWND hwnd = owner_of(dlg);
  draw_listing_area(hwnd);
  const unsigned char *element = element_of(*n);
  if (element != nullptr) show_line(hwnd, kFirstListRow, *n, kv::table::read_step(element));
  const std::string title = "To modify Step # " + std::to_string(*n);
  message_box(dlg, "Point the cursor to field then point-and-click the Oop-Syntax.", title.c_str(),
              MB_OK | MB_INFORMATION);
  element_of(*n);
  step_count = *n;
  return true;
}

MRESULT command(HWND dlg, USHORT id) {
  switch (id) {
    case SID_SWAP: swap(dlg); return 0;
    case SID_DELETE: remove(dlg); return 0;
    case SID_LIST: list_page(dlg); return 0;
    case SID_MODIFY:
      if (modify(dlg)) WinDismissDlg(dlg, SID_MODIFY);
      return 0;
    case SID_CANCEL:
    case DID_CANCEL:
      entry_state().modify = false;
      WinDismissDlg(dlg, SID_CANCEL);
      return 0;
    default: return 0;
  }
}

// The dialog stands to the right of the listing area (columns 1 to 45).
void place_beside_listing(HWND dlg) {
  const HWND owner = dialog_caller(dlg);
  SWP me{};
  if (owner == NULLHANDLE || cxChar <= 0 || !WinQueryWindowPos(dlg, &me)) return;
  POINTL origin{0, 0};
  WinMapWindowPoints(owner, HWND_DESKTOP, &origin, 1);
  const LONG screen_cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG x = std::min(origin.x + 48L * cxChar, screen_cx - me.cx);
  WinSetWindowPos(dlg, NULLHANDLE, std::max(0L, x), me.y, 0, 0, SWP_MOVE);
}

}  // namespace

MRESULT EXPENTRY SourceDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      if (init_dialog(dlg, mp2)) {
        place_beside_listing(dlg);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, SID_STEP));
      }
      return MRFROMLONG(TRUE);
    case WM_COMMAND: return command(dlg, SHORT1FROMMP(mp1));
    default: return default_dialog_message(dlg, msg, mp1, mp2);
  }
}

MRESULT oop_source(HWND hwnd) {
  if (mode() == TaskMode::kFormList) return restore_cursor(hwnd);
  if (!tbl_loaded) {
    oop_file_not_open(hwnd);
    return restore_cursor(hwnd);
  }
  if (mode() != TaskMode::kNamingStepFile && mode() != TaskMode::kReady) {
    if (state().last_command != IDM_OOP_OPEN) {
      Beep();
      open_oop_file_first(hwnd, true);
      return restore_cursor(hwnd);
    }
    set_mode(TaskMode::kNamingStepFile);
  }
  if (!form_with_fields_shown()) {
    open_a_form_next(hwnd);
    return restore_cursor(hwnd);
  }
  list_start = 1;
  steps::clear_entry_state();
  run_dialog(hwnd, SourceDlgProc, IDD_SOURCE);
  return restore_cursor(hwnd);
}

}  // namespace korvane
