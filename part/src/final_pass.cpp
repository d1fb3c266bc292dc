// The final pass over the form file, the program body and the merge.
#include "final_pass.h"

#include <algorithm>

#include "form_code.h"
#include "generator.h"
#include "headers_dialog.h"
#include "kv/files.h"
#include "kv/form_tools.h"
#include "korvane/forms.h"
#include "korvane/screen.h"
#include "member_list.h"
#include "messages.h"
#include "program_body.h"
#include "run_files.h"
#include "scan_form.h"
#include "writers.h"

namespace part {
namespace {

// Names beyond this count are cut off before a form's code is written, so keys past it find no
// index name.
constexpr std::size_t kNamesPerForm = 21;

std::string directory_of(const std::string &path) {
  const std::size_t separator = path.find_last_of("\\:");
  return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

// The member lines a rename changed, read back from the form's member
// file, which is then deleted.
void read_member_file(const std::string &code_file) {
  auto &g = gen();
  const std::string path = directory_of(code_file) + structure_name() + ".u";
  std::string bytes;
  // Without a member file the lines stay as scan_form left them.
  if (!read_all(path, bytes)) return;
  std::size_t at = 0;
  // One line more than the members is accepted, for the closing line; a file with fewer lines
  // leaves the rest unchanged.
  for (int n = 1; n <= g.member_count + 1 && at < bytes.size(); ++n) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    MemberLine &l = line(n);
    // Clearing first removes the tail of a longer old line.
    l.fill('\0');
    const std::size_t len = std::min(end - at, kLineChars);
    std::copy_n(bytes.data() + at, len, l.data());
    at = end + 1;
  }
  DosDelete(path.c_str());
}

// The names of the files the form's set file lists, each of which must
// open: a program without the lookups of a file that is not there would
// look whole and find nothing. The reason they cannot be had, empty when
// they can (a form that names no set file has none).
std::string read_form_files(std::vector<std::string> &names) {
  const std::string set_file = kv::records::set_file();
  if (set_file.empty()) return "";
  const int rc = kv::records::set_file_names(set_file, names);
  if (rc == KV_OPEN_FAILED)
    return "Primary index system does not exist: the set file " + set_file + " cannot be opened";
  if (rc < 0) return "the set file " + set_file + " cannot be read";
  for (const std::string &name : names) {
    kv::files::File file;
    const APIRET open = kv::files::open_existing(name, file.out(), kv::files::Access::kReadOnly);
    if (open != NO_ERROR)
      return "the file " + name + " that " + set_file + " names " +
             (kv::files::missing(open) ? "does not exist" : "cannot be opened");
  }
  return "";
}

// Section 1 or 2 of a sample file: its lines up to the first "!" line, or
// from after it up to the next.
SampleLines sample_section(const std::string &path, int section) {
  std::string bytes;
  SampleLines lines;
  if (!read_all(path, bytes)) return lines;
  int current = 1;
  std::size_t at = 0;
  // Each line that is exactly "!" raises current, and reading stops once it passes the wanted
  // section. A missing file or section gives an empty list.
  while (at < bytes.size() && current <= section) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string text = bytes.substr(at, end - at);
    at = end + 1;
    if (text == "!") {
      ++current;
      continue;
    }
    if (current == section) lines.push_back(text);
  }
  return lines;
}

// Turns the output file's first '?' into a space; false when there is none.
bool clear_marker(const std::string &out_file) {
  std::string bytes;
  if (!read_all(out_file, bytes)) return false;
  const std::size_t at = bytes.find('?');
  if (at == std::string::npos) return false;
  kv::files::File file;
  if (kv::files::open_existing(out_file, file.out()) != NO_ERROR) return false;
  ULONG moved = 0, written = 0;
  return DosSetFilePtr(file.get(), static_cast<LONG>(at), FILE_BEGIN, &moved) == NO_ERROR &&
         DosWrite(file.get(), " ", 1, &written) == NO_ERROR && written == 1;
}

// Appends the code file up to its marker to the output file; each chunk of
// lines is shown at (25, 2) as it goes.
bool append_code(HWND hwnd, const std::string &out_file, const std::string &code_file) {
  std::string code;
  if (!read_all(code_file, code)) return false;
  // Form texts and paths have their '?' escaped by c_text, so the first '?' is taken as the
  // marker; without one nothing is copied and the merge counts as failed.
  const std::size_t end = code.find('?');
  if (end == std::string::npos) return false;
  OutputFile out;
  if (!out.open_append(out_file)) return false;
  init_pair(CLR_YELLOW, CLR_BLACK);
  for (std::size_t at = 0; at < end;) {
    std::size_t next = code.find('\n', at);
    // A chunk runs through its newline and any blank lines that follow, but not past the marker.
    // next is greater than at in either case, so the loop advances and next - 1 is in range.
    next = next == std::string::npos || next >= end ? end : next + 1;
    while (next < end && code[next] == '\n') ++next;
    for (std::size_t i = at; i < next; ++i) out.put(code[i]);
    mvaddch(hwnd, 25, 2, code[next - 1]);
    at = next;
  }
  out.close();
  return !out.failed();
}

}  // namespace

std::string finish_run(HWND hwnd) {
  auto &g = gen();
  const std::string code_file = with_first_dot_extension(g.out_file, "c1");
  FormCode form;
  form.code_file = code_file;
  form.sample_1 = with_first_dot_extension(g.out_file, "f1");
  form.sample_2 = with_first_dot_extension(g.out_file, "f2");
  {
    OutputFile out;
    out.open_append(g.out_file);
    put_line(out, "char public_buffer[128];");
    put_blank_lines(out);
    put_char_line(out, '?');
  }
  show_status(hwnd, "Coding, wait...");

  SampleFlags flags;
  FPT = 0;
  form.position = -1;
  while (FPT < kFormsEnd) {
    const ScanResult r = scan_form(hwnd, open_form_file(), NULLHANDLE, false);
    if (r == ScanResult::no_form) break;
    if (r == ScanResult::cut_short) {
      undo_run_output();
      return cut_short_text();
    }
    if (r == ScanResult::too_many_members) {
      FPT += kFormBytes;
      continue;
    }
    if (r == ScanResult::output_failed) {
      undo_run_output();
      return "the output file cannot be opened: " + g.out_file;
    }
    ++form.position;
    form.names.clear();
    if (std::string why = read_form_files(form.names); !why.empty()) {
      undo_run_output();
      why = "form " + std::to_string(form_own_number()) + ": " + why;
      message_box(hwnd, why.c_str(), "Error: the program is incomplete.", MB_OK | MB_ERROR);
      return why;
    }
    if (form.names.size() > kNamesPerForm) form.names.resize(kNamesPerForm);
    read_member_file(code_file);
    const std::string closing = closing_line(structure_name());
    MemberLine &l = line(g.member_count + 1);
    l.fill('\0');
    std::copy_n(closing.data(), std::min(closing.size(), kLineChars), l.data());
    OutputFile code;
    code.open_append(code_file);
    write_form_code(code, form, flags);
    code.close();
    FPT += kFormBytes;
  }
  FPT = kFormsEnd;
  g.phase = GenPhase::members;

  message_box(hwnd, "to combine with Main() program.", "It will take more than 10 minutes", MB_OK | MB_INFORMATION);
  show_status(hwnd, "Coding, wait...");
  Samples samples;
  if (flags.unique) {
    samples.button1_unique = sample_section(form.sample_1, 1);
    samples.f1 = sample_section(form.sample_1, 2);
  }
  if (flags.duplicate) {
    samples.button1_duplicate = sample_section(form.sample_2, 1);
    samples.f2 = sample_section(form.sample_2, 2);
  }
  {
    OutputFile code;
    code.open_append(code_file);
    write_program_body(code, samples);
  }
  if (flags.unique) DosDelete(form.sample_1.c_str());
  if (flags.duplicate) DosDelete(form.sample_2.c_str());

  std::string failure;
  if (!failed_writes().empty()) failure = "writes failed on " + failed_writes();
  else if (!clear_marker(g.out_file)) failure = "the output file holds no marker: " + g.out_file;
  else if (!append_code(hwnd, g.out_file, code_file)) failure = "the program could not be written whole: " + g.out_file;
  if (failure.empty()) DosDelete(code_file.c_str());
  init_pair(CLR_WHITE, CLR_DARKCYAN);
  mvaddstr(hwnd, 25, 2, const_cast<char *>(" "));
  init_pair(CLR_WHITE, CLR_PALEGRAY);
  mvaddstr(hwnd, 26, 29, const_cast<char *>("               "));
  Beep();
  if (!failure.empty()) {
    // A program cut short must not be taken for a whole one: the output
    // goes back to what it held before the run.
    undo_run_output();
    message_box(hwnd, failure.c_str(), "Error: the program is incomplete.", MB_OK | MB_ERROR);
    return failure;
  }
  const std::size_t separator = g.out_file.find_last_of("\\:");
  const std::string name = separator == std::string::npos ? g.out_file : g.out_file.substr(separator + 1);
  const std::string title = "Compile " + name + " with IBM C Set++ Compiler";
  message_box(hwnd, "and link with korvane.lib.", title.c_str(), MB_OK | MB_INFORMATION);
  return "";
}

}  // namespace part
