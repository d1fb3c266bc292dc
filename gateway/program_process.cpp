/*
 * Starts a program on one end of a socket pair and puts its exit status into words. start_program
 * builds the environment first, then the file actions and attributes, and posix_spawn applies them
 * in the child. The parent closes its copy of the program's end whether or not the start worked,
 * so that its own end can see end of file once the program is gone. On success the caller owns the
 * returned socket and has the pid to wait for.
 */
#include "program_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "kv/web_protocol.h"

extern char **environ;

namespace kv::gateway {
namespace {

// The gateway's own settings are not passed on: the drives come from its
// options, and the token is none of the program's business.
bool passed_on(std::string_view entry) {
  // An inherited KORVANE_DRIVE_ entry would otherwise stand beside the one added for the same
  // letter.
  for (std::string_view own : {"KORVANE_DRIVE_", "KORVANE_WEB_", "KORVANE_HEADLESS_"})
    if (entry.substr(0, own.size()) == own) return false;
  return true;
}

constexpr int kProgramSocket = 3;

}  // namespace

StartedProgram start_program(const ProgramSetup &setup, std::string &error) {
  StartedProgram started;
  int ends[2];
  // Close-on-exec keeps both ends out of other programs started later, which would hold the
  // connection open.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    error = std::string("no socket for the program: ") + std::strerror(errno);
    return started;
  }
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; ++e)
    if (passed_on(*e)) env.emplace_back(*e);
  for (const auto &[letter, folder] : setup.drives)
    env.push_back(std::string("KORVANE_DRIVE_") + letter + "=" + folder);
  env.push_back(std::string(kv::web::kSocketVariable) + "=" + std::to_string(kProgramSocket));
  std::vector<char *> envp;
  // The pointers lead into the strings of env, so env must be complete by now: a further push_back
  // could move them.
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string folder = ".";
  // With several entries for C the last one wins.
  for (const auto &[letter, dir] : setup.drives)
    if (letter == 'C') folder = dir;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The duplicate does not inherit close-on-exec, so descriptor 3 stays open in the program, as
  // its environment variable announces.
  posix_spawn_file_actions_adddup2(&actions, ends[1], kProgramSocket);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The program starts with the signals at their defaults and none blocked,
  // whatever the gateway set for itself.
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  // The signal sets and the group take effect only through these flags.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group led by the program, so a Ctrl+C meant for the gateway's group does
  // not reach it.
  posix_spawnattr_setpgroup(&attributes, 0);
  std::string path = setup.path;
  char *argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[1]);
  // posix_spawn returns the error number itself, so rc is used here and not errno.
  if (rc != 0) {
    ::close(ends[0]);
    error = "the program " + setup.path + " cannot be started: " + std::strerror(rc);
    return started;
  }
  started.pid = pid;
  started.socket = ends[0];
  return started;
}

std::string ending_text(int status) {
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return "The program has ended.";
    return "The program ended with exit status " + std::to_string(WEXITSTATUS(status)) + ".";
  }
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char *name = ::strsignal(signal);
    return "The program stopped unexpectedly (signal " + std::to_string(signal) + ": " +
           (name != nullptr ? name : "unknown") + ").";
  }
  return "The program has ended.";
}

}  // namespace kv::gateway
