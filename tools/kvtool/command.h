// kvtool's commands. Each command lives in a file of its own and registers
// itself at start-up with a static KVTOOL_COMMAND(...) line, so that new
// commands are new files and nothing else changes.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>
#include <vector>

namespace kvtool {

// Arguments after the command's name; out and err are the tool's streams.
// The result is the exit status: 0 success, 1 the file is unsound, 2 a usage
// or access error.
using Run = int (*)(std::span<const std::string_view> args, std::ostream &out, std::ostream &err);

struct Command {
  std::string_view name;   // first word on the command line
  std::string_view usage;  // one line per form, shown by `kvtool` alone
  Run run;
};

inline constexpr int kSound = 0;
inline constexpr int kUnsound = 1;
inline constexpr int kUsage = 2;
// An export that cannot go on (the data file unreadable, the database or a
// stop refused it): the rows so far stay, the command ends.
inline constexpr int kExportEnded = -1;

// Adds a command; returns true so that it can initialise a static.
bool register_command(const Command &command);
// The commands in name order.
std::vector<Command> commands();

}  // namespace kvtool

#define KVTOOL_CONCAT2(a, b) a##b
#define KVTOOL_CONCAT(a, b) KVTOOL_CONCAT2(a, b)
#define KVTOOL_COMMAND(...) \
  static const bool KVTOOL_CONCAT(kvtool_registered_, __LINE__) = ::kvtool::register_command(__VA_ARGS__)
