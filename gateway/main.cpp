// korvane-web: korvane, part or a generated program in the browser, one
// program process per tab (korvane-web --help).
#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gateway.h"

namespace {

using namespace kv::gateway;

// The folder of this executable, where korvane and part are built beside it.
std::string own_folder() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length n.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string text(path, static_cast<std::size_t>(n));
  // Cuts at the last slash: /opt/k/bin/korvane-web gives /opt/k/bin, without a trailing slash.
  return text.substr(0, text.rfind('/'));
}

// realpath also follows symbolic links and fails for a path that does not exist. The empty string
// stands for that failure, so callers test for it.
std::string absolute(const std::string &path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// Both length limits are inclusive. The permitted characters are the ones a URL carries unescaped,
// so a token can be typed as it is after ?token=.
bool token_is_usable(const std::string &token) {
  if (token.size() < 8 || token.size() > 256) return false;
  for (char c : token) {
    const bool fine = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.' || c == '~';
    if (!fine) return false;
  }
  return true;
}

bool is_loopback(const std::string &address) {
  boost::system::error_code error;
  // The overload with an error code does not throw. A host name such as localhost is no address
  // literal, so it counts as not loopback and needs a token.
  const auto parsed = net::ip::make_address(address, error);
  return !error && parsed.is_loopback();
}

}  // namespace

int main(int argc, char **argv) {
  int exit_code = 0;
  auto options = parse_options(argc, argv, exit_code);
  // Nothing returned is not always a failure: --help and --version come this way too, with
  // exit_code 0.
  if (!options) return exit_code;
  if (!options->token.empty() && !token_is_usable(options->token)) {
    std::fprintf(stderr, "korvane-web: a token is 8 to 256 letters, digits, '-', '_', '.' or '~'\n");
    return 2;
  }
  if (!is_loopback(options->listen_address) && options->token.empty()) {
    std::fprintf(stderr,
                 "korvane-web: listening on %s, which is not a loopback address, needs a token "
                 "(--token TOKEN or KORVANE_WEB_TOKEN)\n",
                 options->listen_address.c_str());
    return 2;
  }

  ProgramSetup program;
  // Only these two bare names are looked for beside this executable. Anything else is a path,
  // taken relative to the current folder.
  if (options->program == "korvane" || options->program == "part") {
    program.path = own_folder() + "/" + options->program;
  } else {
    program.path = absolute(options->program);
  }
  if (program.path.empty() || ::access(program.path.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "korvane-web: the program %s cannot be run\n", options->program.c_str());
    return 2;
  }
  bool have_c = false;
  for (auto &[letter, folder] : options->drives) {
    // The folder must be absolute because start_program starts the program in drive C:'s folder,
    // where a relative path would lead elsewhere.
    const std::string full = absolute(folder);
    if (full.empty()) {
      std::fprintf(stderr, "korvane-web: drive %c: the folder %s does not exist\n", letter, folder.c_str());
      return 2;
    }
    program.drives.emplace_back(letter, full);
    have_c |= letter == 'C';
  }
  if (!have_c) program.drives.emplace_back('C', absolute("."));

  // The page's files sit in share/korvane/web beside the bin folder, in the
  // build as in an installed or unpacked tree.
  if (options->web_root.empty()) options->web_root = own_folder() + "/../share/korvane/web";
  PageFiles pages;
  if (!pages.load(options->web_root)) return 2;

  // Without this, writing to a socket whose other end has closed would end the whole gateway
  // instead of returning an error.
  std::signal(SIGPIPE, SIG_IGN);
  net::io_context io(1);
  Gateway gateway(io, *options, std::move(pages), program);
  if (!gateway.listen()) return 2;
  std::printf("korvane-web: open %s in a browser (drive C: is %s)\n", gateway.address_text().c_str(),
              program.drives.front().second.c_str());
  // Output to a pipe or a file is buffered, so the address could otherwise stay unseen while run()
  // is busy.
  std::fflush(stdout);
  gateway.run();
  std::printf("korvane-web: stopped\n");
  return 0;
}
