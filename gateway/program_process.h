// Starting one program for one tab: its end of a socket pair becomes its
// web display (KORVANE_WEB_FD), its drives are the gateway's, its folder is
// drive C:'s, and its standard input and output are /dev/null.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace kv::gateway {

struct ProgramSetup {
  std::string path;                                  // the executable
  std::vector<std::pair<char, std::string>> drives;  // letter, absolute host folder
};

struct StartedProgram {
  pid_t pid = -1;
  int socket = -1;  // the gateway's end
};

// Starts the program; pid -1 and an error text when it cannot be started.
StartedProgram start_program(const ProgramSetup &setup, std::string &error);

// How a program ended, for its tab.
std::string ending_text(int wait_status);

}  // namespace kv::gateway
