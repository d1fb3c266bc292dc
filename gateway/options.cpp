/*
 * Turns the command line and one environment variable into an Options value, or into a message and
 * an exit code. parse_options walks the arguments in pairs of option and value, and hands values
 * that need checking to small readers which return false when the text is wrong. The first error
 * ends the walk, so a caller gets either a complete Options or nothing. Whether the folders, the
 * program and the token are usable is not checked here.
 */
#include "options.h"

#include <kv/program_options.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kv::gateway {
namespace {

// The defaults named in this text repeat the initial values in struct Options, so a change to one
// needs the same change in the other.
constexpr const char *kUsage =
    "usage: korvane-web [OPTIONS]\n"
    "Shows korvane (or part, or a generated program) in the browser: one program per tab.\n"
    "\n"
    "  --listen ADDR:PORT     where to listen (default 127.0.0.1:8080; [::1]:PORT for IPv6)\n"
    "  --drive C=DIR          the host folder of a drive, repeatable (default C: = this folder)\n"
    "  --program NAME         korvane (default), part, or the path of a generated program\n"
    "  --token TOKEN          asked for once per browser (?token=TOKEN); also KORVANE_WEB_TOKEN;\n"
    "                         required for any address that is not loopback\n"
    "  --max-sessions N       programs running at once (default 50)\n"
    "  --max-per-address N    programs of one browser address (default 10)\n"
    "  --grace SECONDS        how long a session waits for its tab after a reload (default 60)\n"
    "  --idle-timeout SECONDS a session without input ends after this long (default 3600)\n"
    "  --web-root DIR         the folder of the page's files (default:\n"
    "                         share/korvane/web beside the program's bin folder)\n";

// Accepts a decimal number within low and high, both included. out is written only on success, so
// a refused value leaves the earlier setting alone.
bool read_number(std::string_view text, int low, int high, int &out) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so end must be the end of the text:
  // "80x" reads 80 but is refused. Empty text and numbers too large for int come back as an error.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

bool read_listen(std::string_view text, Options &options) {
  std::string_view host;
  std::string_view port;
  // Brackets keep the colons of an IPv6 address apart from the one before the port. In
  // "[::1]:8080" the bracket closes at index 4, so the host is the 3 characters "::1" and the port
  // starts at index 6.
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  int number = 0;
  // Both parts are checked before options changes, and the upper limit makes the cast to unsigned
  // short lossless. Port 0 is accepted.
  if (host.empty() || !read_number(port, 0, 65535, number)) return false;
  options.listen_address = std::string(host);
  options.port = static_cast<unsigned short>(number);
  return true;
}

bool read_drive(std::string_view text, Options &options) {
  // Three characters are the least that leave a folder after the letter and '='. The casts are
  // needed because isalpha and toupper are undefined for negative char values.
  if (text.size() < 3 || text[1] != '=' || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  // "c=/srv" is stored as 'C' and "/srv". A repeated letter adds another entry and replaces
  // nothing.
  options.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))),
                              std::string(text.substr(2)));
  return true;
}

}  // namespace

std::optional<Options> parse_options(int argc, char **argv, int &exit_code) {
  Options options;
  // Read before the arguments, so that --token overrides the environment.
  if (const char *token = std::getenv("KORVANE_WEB_TOKEN")) options.token = token;
  // Stands for each error return below; only help and version change it to 0.
  exit_code = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      exit_code = 0;
      return std::nullopt;
    }
    if (arg == "--version" || arg == "-V") {
      kv::program::print_version("korvane-web");
      exit_code = 0;
      return std::nullopt;
    }
    // The options from here on all take a value, so even an unknown one in last place gets this
    // message.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "korvane-web: %s needs a value (korvane-web --help)\n", argv[i]);
      return std::nullopt;
    }
    // This step moves i onto the value, which is why the messages below name the option as argv[i
    // - 1].
    const std::string_view value = argv[++i];
    bool good = true;
    if (arg == "--listen") good = read_listen(value, options);
    else if (arg == "--drive") good = read_drive(value, options);
    else if (arg == "--program") options.program = value;
    else if (arg == "--token") options.token = value;
    else if (arg == "--web-root") options.web_root = value;
    else if (arg == "--max-sessions") good = read_number(value, 1, 100000, options.max_sessions);
    else if (arg == "--max-per-address") good = read_number(value, 1, 100000, options.max_per_address);
    else if (arg == "--grace") good = read_number(value, 0, 86400, options.grace_seconds);
    else if (arg == "--idle-timeout") good = read_number(value, 1, 10 * 86400, options.idle_seconds);
    else {
      std::fprintf(stderr, "korvane-web: unknown option %s (korvane-web --help)\n", argv[i - 1]);
      return std::nullopt;
    }
    if (!good) {
      std::fprintf(stderr, "korvane-web: %s %s: not a valid value (korvane-web --help)\n", argv[i - 1], argv[i]);
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace kv::gateway
