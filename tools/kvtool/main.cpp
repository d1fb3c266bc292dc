// kvtool: the command-line companion that checks and lists Korvane files.
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "command.h"

namespace kvtool {
namespace {

std::map<std::string_view, Command> &registry() {
  static std::map<std::string_view, Command> all;
  return all;
}

void usage(std::ostream &err) {
  err << "usage:\n";
  for (const Command &c : commands()) {
    std::string_view lines = c.usage;
    while (!lines.empty()) {
      const auto end = lines.find('\n');
      err << "  kvtool " << lines.substr(0, end) << "\n";
      lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 1);
    }
  }
  err << "\nFiles are named by OS/2 path (C:\\SHOP.FRM; KORVANE_DRIVE_<LETTER>=/host/dir maps a drive,\n"
         "C: is the current directory unless KORVANE_DRIVE_C says otherwise) or by host path.\n"
         "A form file named by host path while KORVANE_DRIVE_C is not set makes C: its folder,\n"
         "so that the C:\\ names of its set files are found beside it.\n";
}

}  // namespace

bool register_command(const Command &command) {
  registry()[command.name] = command;
  return true;
}

std::vector<Command> commands() {
  std::vector<Command> out;
  for (const auto &[name, c] : registry()) out.push_back(c);
  return out;
}

}  // namespace kvtool

int main(int argc, char **argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) {
    kvtool::usage(std::cerr);
    return kvtool::kUsage;
  }
  if (args.front() == "--help" || args.front() == "-h" || args.front() == "help") {
    kvtool::usage(std::cout);
    return 0;
  }
  const auto &all = kvtool::registry();
  const auto found = all.find(args.front());
  if (found == all.end()) {
    std::cerr << "kvtool: unknown command \"" << args.front() << "\"\n";
    kvtool::usage(std::cerr);
    return kvtool::kUsage;
  }
  return found->second.run(std::span<const std::string_view>(args).subspan(1), std::cout, std::cerr);
}
