// part --generate FORMFILE [--table FILE] [--force]: a whole generation run without
// the screen, as a user who opens the table and the form file and presses
// Continue through every form (no renames, no declarations).
#include "generate.h"

#include <kv/drives.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "generator.h"
#include "headers_dialog.h"
#include "korvane/forms.h"
#include "korvane/screen.h"
#include "korvane/table.h"
#include "messages.h"
#include "run_files.h"
#include "scan_form.h"
#include "writers.h"
#include "part_state.h"

namespace part {
namespace {

namespace fs = std::filesystem;

bool is_drive_path(const std::string &path) { return path.size() >= 2 && path[1] == ':'; }

// The form file as DosOpen names it. Without a mapping of C: the form
// file's folder becomes C:, where the paths inside its forms point.
std::optional<std::string> form_path(const std::string &arg) {
  if (is_drive_path(arg)) return arg;
  if (std::getenv("KORVANE_DRIVE_C") == nullptr) {
    std::error_code ec;
    const fs::path full = fs::absolute(arg, ec);
    if (ec || !fs::exists(full, ec)) return std::nullopt;
    kv::dos::set_drive('C', full.parent_path().string());
    DosSetDefaultDisk(3);
    // As the Path/File dialog completes a name after "c:" and Set.
    return "c:\\" + full.filename().string();
  }
  return kv::dos::os2_path_for(arg);
}

// The program is written under this name and renamed when it is whole,
// so that the output never holds part of a program.
std::string temporary_output(const std::string &form) { return with_first_dot_extension(form, "c~"); }

// The written program renamed to the output's own name; the reason it
// cannot be, empty when it is.
std::string rename_output(const std::string &temporary, const std::string &output) {
  const auto from = kv::dos::host_path(temporary), to = kv::dos::host_path(output);
  std::error_code ec;
  if (from && to) fs::rename(*from, *to, ec);
  if (!from || !to || ec) return "the program cannot be renamed to " + (to ? *to : output);
  return "";
}

// Cell buffers as the window's first size gives them.
struct CellBuffers {
  CellBuffers() {
    wbuf = static_cast<char *>(std::calloc(KV_CELLS, 1));
    wdbuf = static_cast<char *>(std::calloc(KV_CELLS, 1));
    temp_buffer = static_cast<char *>(std::calloc(KV_CELLS, 1));
  }
  ~CellBuffers() {
    std::free(wbuf);
    std::free(wdbuf);
    std::free(temp_buffer);
    wbuf = wdbuf = temp_buffer = nullptr;
  }
  bool ok() const { return wbuf && wdbuf && temp_buffer; }
};

// The table: loaded when the file exists, else created with 10 by 10
// elements. Returns the reason it cannot be had, empty when it is ready.
std::string open_table(const std::string &path) {
  if (path.size() >= sizeof tbl_name) return "the table file's name is too long: " + path;
  std::strcpy(tbl_name, path.c_str());
  HFILE h = 0;
  ULONG action = 0;
  if (DosOpen(path.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    return "the table file cannot be opened: " + path;
  ULONG size = 0;
  DosSetFilePtr(h, 0, FILE_END, &size);
  if (size > 0) {
    DosClose(h);
    if (tbl_load(NULLHANDLE) != 0) return "the table file cannot be read: " + path;
  } else {
    tbl_handle = h;
    if (tbl_alloc(NULLHANDLE, TBL_GROUPS, TBL_PER_GROUP) != 0) return "the table cannot be written: " + path;
  }
  auto &g = gen();
  g.table_file = path;
  g.table_open = true;
  g.capacity = tbl_list != nullptr ? static_cast<int>(tbl_list->count) : 0;
  return "";
}

// The run itself; the reason it failed, empty when the program is written.
std::string run(const std::string &form) {
  // The program's form loaders copy this path into fmname.
  if (form.size() >= sizeof fmname)
    return "the form file's path is longer than the " + std::to_string(sizeof fmname - 1) +
           " characters a generated program holds: " + form;
  if (std::string problem = form_file_problem(form); !problem.empty()) return problem;
  auto &g = gen();
  g.form_file = form;
  g.out_file = temporary_output(form);
  if (const auto host = kv::dos::host_path(g.out_file)) {
    std::error_code ignored;
    fs::remove(*host, ignored);  // what a run that was cut off left
  }
  note_output_start();
  g.header_pending = true;
  failed_writes().clear();
  FPT = 0;
  ScanResult r = ScanResult::too_many_members;
  while (r == ScanResult::too_many_members && !run_is_over()) {
    r = scan_form(NULLHANDLE, open_form_file(), NULLHANDLE, false);
    if (r == ScanResult::too_many_members) FPT += kFormBytes;
  }
  if (r == ScanResult::output_failed) return "the output file cannot be opened: " + g.out_file;
  if (r == ScanResult::cut_short) return cut_short_text();
  if (r != ScanResult::ok) return "no form in the form file: " + form;
  // Continue, press after press: the listing's pages, the structure, the
  // next form; past the last form the run ends.
  while (!g.run_finished) {
    if (!g.listing_done) list_members(NULLHANDLE);
    else if (g.phase == GenPhase::members) write_structure(NULLHANDLE);
    else next_form(NULLHANDLE);
  }
  return g.run_failure;
}

}  // namespace

Unattended &unattended() { return g_part.unattended; }

int generate_main(int argc, char **argv) {
  std::string form_arg, table_arg;
  bool force = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--table" && i + 1 < argc) table_arg = argv[++i];
    else if (arg == "--force") force = true;
    else if (form_arg.empty() && !arg.starts_with("--")) form_arg = arg;
    else form_arg.clear(), i = argc;
  }
  if (form_arg.empty()) {
    std::fprintf(stderr, "usage: part --generate FORMFILE [--table FILE] [--force]\n");
    return 2;
  }
  unattended() = Unattended{true, ""};
  gen() = Generator{};
  const auto fail = [](const std::string &why) {
    std::fprintf(stderr, "part: %s\n", why.c_str());
    return 1;
  };
  const std::optional<std::string> form = form_path(form_arg);
  if (!form) return fail("no such form file: " + form_arg);
  // A program that is there stays unless it is to be replaced: a second
  // program appended to it would not compile.
  const std::string output = with_first_dot_extension(*form, "c");
  const std::optional<std::string> output_host = kv::dos::host_path(output);
  if (std::error_code ec; !force && output_host && fs::exists(*output_host, ec))
    return fail("the output file exists (--force replaces it): " + *output_host);

  // A table file of its own when none is named, removed afterwards.
  std::string temp_dir;
  std::optional<std::string> table;
  if (table_arg.empty()) {
    std::string pattern = (fs::temp_directory_path() / "part-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return fail("no temporary table file can be made");
    temp_dir = pattern;
    table = kv::dos::os2_path_for(temp_dir + "/WORK.TBL");
  } else {
    table = is_drive_path(table_arg) ? std::optional<std::string>(table_arg) : kv::dos::os2_path_for(table_arg);
  }
  std::string failure;
  {
    const CellBuffers cells;
    if (!cells.ok()) failure = "no memory for the cell buffers";
    else if (!table) failure = "the table file cannot be named: " + (table_arg.empty() ? temp_dir : table_arg);
    else failure = open_table(*table);
    if (failure.empty()) failure = run(*form);
    if (tbl_handle != 0) DosClose(tbl_handle), tbl_handle = 0;
  }
  if (!temp_dir.empty()) {
    std::error_code ignored;
    fs::remove_all(temp_dir, ignored);
  }
  if (failure.empty() && !unattended().error.empty()) failure = unattended().error;
  if (failure.empty()) failure = rename_output(gen().out_file, output);
  if (!failure.empty()) {
    if (!gen().out_file.empty()) undo_run_output();
    return fail(failure);
  }
  std::printf("%s\n", output_host ? output_host->c_str() : output.c_str());
  return 0;
}

}  // namespace part
