/*
 * Handles the command line of korvane and leaves everything else to korvane_main().
 */
#include <kv/program_options.h>

int korvane_main();

namespace {

constexpr std::string_view kUsage = R"(usage: korvane [--help | --version]

Designs data-entry forms on an 80x25 character screen and enters, searches,
browses, updates, deletes, lists and prints their records; runs step programs.
Runs in a terminal of at least 80 by 29 cells.

Drives: C: is the current directory unless KORVANE_DRIVE_C=/host/dir says
otherwise; KORVANE_DRIVE_<LETTER> maps any other drive. The printer PRN appends
to PRN.TXT on C: unless KORVANE_PRINTER names a file or a command ('|lp').
KORVANE_SYNC=1 makes each finished operation reach the disk before going on.

See korvane(1) for the keys.
)";

}  // namespace

int main(int argc, char **argv) {
  // The test is whether an answer was given, not its value, so a status of 0 ends the program here
  // too.
  if (const auto status = kv::program::answer_standard(argc, argv, "korvane", kUsage)) return *status;
  // The first argument left unanswered is refused by name.
  if (argc > 1) return kv::program::refuse("korvane", argv[1]);
  return korvane_main();
}
