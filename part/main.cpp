/*
 * Screens the command line before the generator starts: standard options are answered here with
 * their own exit status, an unfamiliar first argument is refused, and what remains goes to
 * part_main with the arguments untouched.
 */
#include <kv/program_options.h>

int part_main(int argc, char **argv);

namespace {

constexpr std::string_view kUsage = R"(usage: part [--help | --version]
       part --generate FORMFILE [--table FILE] [--force]

Reads the forms of a form file and writes the C source of a program for
them. Without arguments it runs on the screen, with its Path/File and Headers
dialogs; with --generate it makes the run of a user who passes every form with
Continue, prints the path of the program it wrote and exits 0, or says why it
could not and exits 1. An existing output is left alone unless --force says
to replace it. Build the program with korvane-build.

FORMFILE is a host path or an OS/2 path (C:\SHOP.FRM). When KORVANE_DRIVE_C is
not set, C: becomes the form file's folder. Without --table a table file of its
own is made and removed.

See part(1).
)";

}  // namespace

int main(int argc, char **argv) {
  if (const auto status = kv::program::answer_standard(argc, argv, "part", kUsage)) return *status;
  // A bare call passes too, as argc is then 1. What follows --generate is left to part_main.
  if (argc > 1 && std::string_view(argv[1]) != "--generate") return kv::program::refuse("part", argv[1]);
  return part_main(argc, argv);
}
