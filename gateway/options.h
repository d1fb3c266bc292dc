// The command line of korvane-web.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv::gateway {

struct Options {
  std::string listen_address = "127.0.0.1";
  unsigned short port = 8080;
  std::vector<std::pair<char, std::string>> drives;  // letter, host folder
  std::string program = "korvane";                   // korvane, part or a path
  std::string token;                                 // empty: no token asked
  int max_sessions = 50;
  int max_per_address = 10;
  int grace_seconds = 60;   // a detached session waits this long for its tab
  int idle_seconds = 3600;  // a session without input ends after this long
  std::string web_root;     // the folder of the page's files
};

// Reads the arguments (and KORVANE_WEB_TOKEN). On an error, or for --help,
// returns nothing after writing the message; exit_code says how to end.
std::optional<Options> parse_options(int argc, char **argv, int &exit_code);

}  // namespace kv::gateway
