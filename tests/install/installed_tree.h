// What the install and package tests share: a folder of the test's own, the
// shell commands they run, a way to run a command with the source and build
// trees out of reach, and a search of installed files for paths into them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace install_test {

namespace fs = std::filesystem;
using kvtest::shell_quoted;

inline fs::path build_dir() { return fs::canonical(fs::path(KV_TEST_BIN_DIR).parent_path()); }
inline fs::path source_dir() { return fs::canonical(KV_TEST_SOURCE_DIR); }

// A fresh folder under /tmp, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/kv-install-XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const fs::path &path() const { return path_; }

 private:
  fs::path path_;
};

struct Result {
  int status = -1;     // the exit status, -1 when the command did not exit
  std::string output;  // standard output and standard error
};

inline Result sh(const std::string &command) {
  int raw = 0;
  Result r;
  r.output = kvtest::run("(" + command + ") </dev/null 2>&1", &raw);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// A command prefix that runs what follows it in a mount namespace of its own
// where empty folders cover the source and the build tree, so that a program
// that still reached into them would fail; where namespaces are not allowed
// (an unprivileged container) the prefix is empty and only the search of the
// installed files below guards against such paths.
inline std::string out_of_reach() {
  static const std::string prefix = [] {
    const fs::path source = source_dir(), build = build_dir();
    std::string covers = "mount -t tmpfs kv-hidden " + shell_quoted(source.string());
    const auto [end, _] = std::mismatch(source.begin(), source.end(), build.begin(), build.end());
    if (end != source.end()) covers += " && mount -t tmpfs kv-hidden " + shell_quoted(build.string());
    const std::string candidate = "unshare -m sh -c " + shell_quoted(covers + " && exec \"$@\"") + " hide ";
    const Result probe = sh(candidate + "test ! -e " + shell_quoted((source_dir() / "CMakeLists.txt").string()));
    return probe.status == 0 ? candidate : std::string();
  }();
  return prefix;
}

inline bool tree_hidden() { return !out_of_reach().empty(); }

// Whether a path names a source file: the sanitizers of a sanitized build
// keep the names of the files their checks are in for their reports, which
// are no reference to the tree; debug information carries none (the build
// maps the tree's prefix away).
inline bool source_file_name(const std::string &text) {
  for (const char *suffix : {".h", ".cpp", ".c", ".hpp", ".cc"})
    if (text.ends_with(suffix)) return true;
  return false;
}

inline bool sanitized_build() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// Every file under root that holds a path into the source or the build tree:
// "file: the text around it".
inline std::vector<std::string> tree_references(const fs::path &root) {
  std::vector<std::string> found;
  const std::vector<std::string> trees{source_dir().string(), build_dir().string()};
  for (const auto &entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string &tree : trees) {
      for (std::size_t at = bytes.find(tree); at != std::string::npos; at = bytes.find(tree, at + 1)) {
        std::size_t end = at;
        while (end < bytes.size() && bytes[end] > ' ' && bytes[end] < 0x7f) ++end;
        const std::string text = bytes.substr(at, end - at);
        if (sanitized_build() && source_file_name(text)) continue;
        found.push_back(entry.path().string() + ": " + text);
      }
    }
  }
  return found;
}

}  // namespace install_test
