// Listing the members, writing a form's structure and its member file,
// and moving on to the next form.
#include <cstring>

#include "c_text.h"
#include "final_pass.h"
#include "generator.h"
#include "header_text.h"
#include "headers_dialog.h"
#include "korvane/forms.h"
#include "member_list.h"
#include "run_files.h"
#include "scan_form.h"
#include "writers.h"

namespace part {
namespace {

constexpr int kPage = 19;
constexpr int kFirstRow = 8;
constexpr int kDeclarationCol = 7;

void put_closing_line() {
  auto &g = gen();
  const std::string closing = closing_line(structure_name());
  MemberLine &l = line(g.member_count + 1);
  l.fill('\0');
  std::memcpy(l.data(), closing.data(), closing.size() < kLineChars ? closing.size() : kLineChars);
}

// The form's comment: its number, a dash and its set file path up to the
// first '.'.
std::string structure_comment() {
  std::string path;
  for (int c = 5; c < max_col && buf(0, c) != '.' && buf(0, c) != '\0'; ++c) path += buf(0, c);
  return "Data structure of Form # " + c_comment_text(std::string(wbuf, 2)) + "- " + c_comment_text(path);
}

std::string member_file_name() {
  const std::string &typed = gen().path_file;
  const std::size_t separator = typed.find_last_of("\\:");
  const std::string directory = separator == std::string::npos ? "" : typed.substr(0, separator + 1);
  return directory + structure_name() + ".u";
}

void write_member_file() {
  auto &g = gen();
  OutputFile out;
  const std::string path = member_file_name();
  if (!out.open_replace(path)) return;
  g.member_files.push_back(path);
  for (int n = 1; n <= g.member_count + 1; ++n) put_line(out, line(n).data());
}

}  // namespace

int member_row_on_screen(int n) { return kFirstRow + (n - 1) % kPage; }

void show_status(HWND hwnd, const char *text) {
  init_pair(CLR_RED, CLR_PALEGRAY);
  mvaddstr(hwnd, 26, 29, text);
}

void clear_status(HWND hwnd) {
  init_pair(CLR_RED, CLR_PALEGRAY);
  mvaddstr(hwnd, 26, 29, "               ");
}

void list_members(HWND hwnd) {
  auto &g = gen();
  init_pair(CLR_WHITE, CLR_DARKBLUE);
  // From column 0: the clock's rows and the table's progress counter start
  // there, and no first letter of theirs may stand before a member number.
  fill_area(hwnd, 7, 26, 0, 27);
  mvaddstr(hwnd, 7, kDeclarationCol, "struct {");
  int row = kFirstRow;
  int n = g.listed;
  for (int shown = 0; shown < kPage && n <= g.member_count && n < g.capacity; ++shown, ++n, ++row) {
    mvprintw(hwnd, row, 1, const_cast<char *>("%d"), n);
    mvaddstr(hwnd, row, kDeclarationCol, member_declaration(line(n).data()).c_str());
  }
  // The closing line needs a row of its own below the members; after a
  // full page it opens the next one.
  if (n > g.member_count && row < kFirstRow + kPage) {
    put_closing_line();
    mvaddstr(hwnd, row, kDeclarationCol, line(g.member_count + 1).data());
    g.listed = g.member_count;
    g.listing_done = true;
    clear_status(hwnd);
    Beep();
  } else {
    g.listed = n;
  }
}

void write_structure(HWND hwnd) {
  auto &g = gen();
  g.last_declared = kNoneDeclared;
  init_pair(CLR_WHITE, CLR_DARKCYAN);
  fill_area(hwnd, 7, 26, 0, 27);
  {
    OutputFile out;
    out.open_append(g.out_file);
    if (g.header_pending) {
      write_program_header(out);
      g.header_pending = false;
    }
    put_comment(out, structure_comment());
    mvaddstr(hwnd, 7, kDeclarationCol, "struct {");
    put_line(out, "struct {");
    // ISO C has no structure without members: a form without fields gets
    // one byte, so that its structure still compiles.
    if (g.member_count == 0) put_line(out, "char no_field[1];     // the form has no field");
    for (int n = 1; n <= g.member_count + 1; ++n) {
      const int row = member_row_on_screen(n);
      // Beyond 19 members a row is drawn again: nothing of the line drawn
      // there before may show through.
      fill_area(hwnd, row, row, 1, 27);
      if (n <= g.member_count) mvprintw(hwnd, row, 1, const_cast<char *>("%d"), n);
      put_member_line(hwnd, out, row, kDeclarationCol, line(n).data());
    }
    put_blank_lines(out);
  }
  if (g.names_changed) {
    write_member_file();
    g.names_changed = false;
  }
  g.phase = GenPhase::structure;
  clear_status(hwnd);
  Beep();
}

bool next_form(HWND hwnd) {
  auto &g = gen();
  g.current_member = 0;
  g.header_pending = false;
  for (;;) {
    FPT += kFormBytes;
    const ScanResult r = scan_form(hwnd, open_form_file(), NULLHANDLE, false);
    if (r == ScanResult::cut_short) {
      undo_run_output();
      g.run_failure = cut_short_text();
      g.run_finished = true;
      return true;
    }
    if (r != ScanResult::too_many_members || run_is_over()) break;
  }
  if (!run_is_over()) {
    list_members(hwnd);
    return false;
  }
  g.run_failure = finish_run(hwnd);
  g.run_finished = true;
  return true;
}

}  // namespace part
