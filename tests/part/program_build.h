// The generated programs of part's tests, built and run as
// tests/support/generated_program.h does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "generated_program.h"
#include "part_session.h"

namespace part_test {

using kvtest::build_program;

// Runs DIR/NAME with drive C: on DIR and the script; the screens it wrote.
// With `open_files` the program may hold no more open files than that.
inline std::vector<std::string> play(const std::filesystem::path &dir, const std::string &program,
                                     const std::string &script, int open_files = 0) {
  return kvtest::play_program(dir, program, script, 120, open_files);
}

inline int count_of(const std::string &text, const std::string &part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace part_test
