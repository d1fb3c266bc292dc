// The options every installed program answers before it does anything else,
// and so before it opens the screen: --help (usage on standard output, exit
// 0), --version (exit 0), and any other option refused with exit status 2.
#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

#include "kv_version.h"

namespace kv::program {

inline constexpr int kUsageStatus = 2;

inline void print_version(std::string_view program) {
  std::printf("%.*s (Korvane) %s\n", static_cast<int>(program.size()), program.data(), KV_VERSION);
}

// The exit status when the first argument is --help or --version (answered
// here), nullopt when the program should go on with its arguments.
inline std::optional<int> answer_standard(int argc, char **argv, std::string_view program, std::string_view usage) {
  if (argc < 2) return std::nullopt;
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return 0;
  }
  if (first == "--version" || first == "-V") {
    print_version(program);
    return 0;
  }
  return std::nullopt;
}

// Refuses an argument the program does not take: exit status 2.
inline int refuse(std::string_view program, std::string_view argument) {
  const bool option = argument.starts_with('-');
  std::fprintf(stderr, "%.*s: %s '%.*s'\nTry '%.*s --help' for more information.\n", static_cast<int>(program.size()),
               program.data(), option ? "unknown option" : "unexpected argument", static_cast<int>(argument.size()),
               argument.data(), static_cast<int>(program.size()), program.data());
  return kUsageStatus;
}

}  // namespace kv::program
