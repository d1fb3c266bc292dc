// A PostgreSQL server of a test's or benchmark's own: initdb into a fresh
// folder under /tmp, the server listening only on a Unix socket in that
// folder, stopped and removed with the object (and by a watcher should the
// process die first). When the process runs as root, the server runs as
// "nobody", since PostgreSQL refuses to run as root. Clients connect as the
// superuser "postgres" without a password (conninfo()).
#pragma once

#include <pwd.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kv::testing {

class PostgresServer {
 public:
  PostgresServer() {
    std::string bindir = output_of("pg_config --bindir 2>/dev/null");
    while (!bindir.empty() && (bindir.back() == '\n' || bindir.back() == ' ')) bindir.pop_back();
    if (bindir.empty() || access((bindir + "/initdb").c_str(), X_OK) != 0) {
      why_ = "no PostgreSQL server programs (pg_config --bindir gives \"" + bindir +
             "\"; scripts/install-deps installs postgresql and libpq-dev)";
      return;
    }
    char name[] = "/tmp/kv-pg-XXXXXX";
    if (mkdtemp(name) == nullptr) {
      why_ = "no temporary folder";
      return;
    }
    dir_ = name;
    std::string as;
    if (geteuid() == 0) {
      const passwd *nobody = getpwnam("nobody");
      if (nobody == nullptr || chown(name, nobody->pw_uid, nobody->pw_gid) != 0) {
        why_ = "cannot give the folder to the user nobody";
        return;
      }
      as = "runuser -u nobody -- ";
    }
    // The server's own folder as the working directory: the caller's may be
    // closed to nobody.
    as = "cd " + quoted(dir_) + " && " + as;
    const std::string data = quoted(dir_ + "/data"), log = quoted(dir_ + "/server.log");
    stop_ = as + quoted(bindir + "/pg_ctl") + " -D " + data + " -m immediate -w stop >/dev/null 2>&1";
    // Should this process end before the destructor runs, the server goes with it.
    run("( while kill -0 " + std::to_string(getpid()) + " 2>/dev/null; do sleep 1; done; " + stop_ + "; rm -rf " +
        quoted(dir_) + " ) </dev/null >/dev/null 2>&1 &");
    if (run(as + quoted(bindir + "/initdb") + " -D " + data + " -U postgres --auth=trust -E UTF8 --no-locale -N >" +
            quoted(dir_ + "/initdb.log") + " 2>&1") != 0) {
      why_ = "initdb failed: " + read(dir_ + "/initdb.log");
      return;
    }
    // No TCP port; small memory, no fsync: a throw-away server.
    const std::string options = "-k " + dir_ +
                                " -c listen_addresses= -c fsync=off -c full_page_writes=off -c shared_buffers=16MB"
                                " -c max_connections=20 -c dynamic_shared_memory_type=mmap";
    if (run(as + quoted(bindir + "/pg_ctl") + " -D " + data + " -l " + log + " -w -t 120 -o " + quoted(options) +
            " start >/dev/null 2>&1") != 0) {
      why_ = "the server did not start: " + read(dir_ + "/server.log");
      return;
    }
    started_ = true;
  }

  ~PostgresServer() {
    if (started_) run(stop_);
    if (!dir_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }
  PostgresServer(const PostgresServer &) = delete;
  PostgresServer &operator=(const PostgresServer &) = delete;

  bool ok() const { return started_; }
  const std::string &why() const { return why_; }
  const std::string &dir() const { return dir_; }

  std::string conninfo(const std::string &database = "postgres") const {
    return "host=" + dir_ + " user=postgres dbname=" + database;
  }

  // psql on one statement (or a few, ;-separated) with CSV output; its exit
  // status, what it wrote (both streams) in output.
  int psql(const std::string &sql, std::string &output) const {
    const std::string command =
        "psql -X -q --csv -v ON_ERROR_STOP=1 " + quoted(conninfo()) + " -c " + quoted(sql) + " </dev/null 2>&1";
    int status = 0;
    output = output_of(command, &status);
    return status;
  }

  static std::string quoted(const std::string &text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }

 private:
  static int run(const std::string &command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string output_of(const std::string &command, int *status = nullptr) {
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
  }
  static std::string read(const std::string &file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string dir_, why_, stop_;
  bool started_ = false;
};

}  // namespace kv::testing
