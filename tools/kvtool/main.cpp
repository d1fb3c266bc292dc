// kvtool: the command-line companion that checks and lists Korvane files.
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "command.h"
#include "kv/program_options.h"

namespace kvtool {
namespace {

// The map is built on the first call, so a command registered while other globals are still being
// initialized finds it ready. It keeps names sorted, which sets the order of the usage text. The
// keys are views that copy no characters: the text behind each name must live as long as the
// program, as a string literal does.
std::map<std::string_view, Command> &registry() {
  static std::map<std::string_view, Command> all;
  return all;
}

// Writes to the stream it is given, so the same text serves as an error or as requested help. A
// command's usage may span several lines: in recover's, "recover FORMFILE ..." gets the "kvtool"
// prefix, while the lines that begin with blanks get nine spaces before their own indentation.
void usage(std::ostream &err) {
  err << "usage:\n";
  err << "  kvtool --help                   this text with notes and examples\n";
  err << "  kvtool --version                the version of kvtool\n";
  for (const Command &c : commands()) {
    std::string_view lines = c.usage;
    while (!lines.empty()) {
      const auto end = lines.find('\n');
      // Without a newline end is npos, and substr then takes all that is left.
      const std::string_view line = lines.substr(0, end);
      // A line that starts with a blank goes on with the command above it.
      err << (line.starts_with(' ') ? "         " : "  kvtool ") << line << "\n";
      // npos needs its own case: npos + 1 wraps to 0, which would hand back the same line and loop
      // forever.
      lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 1);
    }
  }
  err << "\nFiles are named by OS/2 path (C:\\SHOP.FRM; KORVANE_DRIVE_<LETTER>=/host/dir maps a drive,\n"
         "C: is the current directory unless KORVANE_DRIVE_C says otherwise) or by host path.\n"
         "A form file named by host path while KORVANE_DRIVE_C is not set makes C: its folder,\n"
         "so that the C:\\ names of its set files are found beside it.\n";
}

// What --help adds to the usage lines.
constexpr const char *kNotes = R"(
FORMFILE is a host path (SHOP.FRM) or an OS/2 path (C:\SHOP.FRM); N is a form
number 1..17. The files a form names (C:\CUSTOMER.SET, ...) are looked up on
the drives of KORVANE_DRIVE_C (default: the current directory) and the other
KORVANE_DRIVE_<LETTER> settings.

load takes each CSV row the way F4 takes a filled-in form: the entry checks of
every field, blank marking and alignment, then the insertion with its locks,
so other programs may work on the form meanwhile. A value goes in as if typed
from the field's first cell; money may be written 12.5 and dates M/D/YY,
M/D/19YY or 19YY-MM-DD. A refused row is reported as FILE:LINE: column "NAME":
the message data entry shows (with the character refused and why), and
nothing of it is written. A relational form is loaded on its own: its rows
take the record numbers of its data file. Ctrl+C stops after the current
record. Exit status 0: every row went in; 1: a row was refused or the load
was stopped; 2: the files cannot be used.

Columns are named after each field's own label (left of it on its row,
across a currency sign), else the nearest label, else field_<n>; dump, load
and export use the same names. Text is UTF-8; the files hold code page 437.
dump --csv keeps each field's cells as load needs them ("Abbott      ,Lena");
dump and export show them as people read them ("Abbott, Lena").

export writes one table per form (named after its set file), one column per
field, "recno" the record number, an index per key field. Money is REAL,
dates are 19YY-MM-DD, empty fields NULL. A base record that has no record
of a relational form yet is an empty row of that form in dump and export.
--postgres loads the same tables into PostgreSQL (CONNINFO as libpq takes
it) with COPY in one transaction; a table already there is an error unless
--replace.

A program stopped in the middle of a change leaves a journal (NAME.EXT.JNL)
beside the file; the next operation on the file puts it back. recover does
that for every file of a form file and shows what each journal holds; a
journal that cannot be trusted (damaged, copied or moved from elsewhere)
stops every operation on its files until recover puts it back or --discard
sets it aside. check --fix-side-files removes the .JNL and .SHM files left
of files that no longer exist.

Examples, in the sample directory (make run, or scripts/make-sample):
  kvtool dump SHOP.FRM 1 --csv > customers.csv
  mksample --empty ../copy && cd ../copy && kvtool load SHOP.FRM 1 ../sample/customers.csv
  kvtool load SHOP.FRM 1 new-customers.csv --dry-run
  kvtool recover SHOP.FRM --dry-run
  kvtool export --sqlite shop.db SHOP.FRM
  kvtool export --postgres 'dbname=shop' SHOP.FRM --replace
  sqlite3 shop.db "SELECT Name, Customer_since FROM CUSTOMER WHERE Customer_no = 1005"
)";

}  // namespace

// The constant result lets a call stand as the initializer of a variable, so that registration can
// run before main.
bool register_command(const Command &command) {
  // A second command of the same name silently replaces the first, though the map keeps the key
  // view it was first given.
  registry()[command.name] = command;
  return true;
}

// Returns copies in name order, so a caller can change the result without touching the registry.
std::vector<Command> commands() {
  std::vector<Command> out;
  for (const auto &[name, c] : registry()) out.push_back(c);
  return out;
}

}  // namespace kvtool

int main(int argc, char **argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // A missing command is a usage error on standard error; the same text asked for with --help goes
  // to standard output and counts as success.
  if (args.empty()) {
    kvtool::usage(std::cerr);
    return kvtool::kUsage;
  }
  // Only the first argument is tested here, so "kvtool dump --help" passes --help on to dump.
  // These words are also taken before the registry is searched, so a command registered as "help"
  // could not be reached.
  if (args.front() == "--help" || args.front() == "-h" || args.front() == "help") {
    kvtool::usage(std::cout);
    std::cout << kvtool::kNotes;
    return kvtool::kSound;
  }
  if (args.front() == "--version" || args.front() == "-V") {
    kv::program::print_version("kvtool");
    return kvtool::kSound;
  }
  const auto &all = kvtool::registry();
  // find, unlike operator[], adds no empty entry for an unknown name.
  const auto found = all.find(args.front());
  if (found == all.end()) {
    std::cerr << "kvtool: unknown command \"" << args.front() << "\"\n";
    kvtool::usage(std::cerr);
    return kvtool::kUsage;
  }
  // The command's own name is dropped: "kvtool rebuild SHOP.FRM 3" hands run the two arguments
  // "SHOP.FRM" and "3", the count rebuild tests for. What run returns becomes the exit status.
  return found->second.run(std::span<const std::string_view>(args).subspan(1), std::cout, std::cerr);
}
