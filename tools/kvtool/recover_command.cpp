// `kvtool recover FORMFILE [--dry-run | --discard]`: the journals of
// operations cut short on the files of every form in FORMFILE. Each live
// one is shown (the files it puts back, the bytes and the size each is cut
// back to, or why it cannot be trusted) and put back; with --dry-run only
// shown; with --discard set aside instead: renamed NAME.JNL.SET-ASIDE,
// never deleted, so that the form can be used again (its files then hold
// what the operation had written so far: run kvtool check).
#include <korvane/forms.h>
#include <kv/journal.h>
#include <kv/host_files.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <vector>

#include "command.h"
#include "files.h"
#include "forms_session.h"

namespace kvtool {
namespace {

enum class Action { put_back, show, discard };

// The host paths of every file the forms of the form file name.
std::vector<std::string> form_files(FormSession &session) {
  std::vector<std::string> hosts;
  std::ostringstream quiet;
  for (int n = 1; n <= session.slots_written() && n <= FORM_SLOTS; ++n) {
    std::vector<std::string> names;
    if (!session.load(n, quiet) || !session.read_names(names, quiet)) continue;
    for (const std::string &name : names) {
      const auto h = open_listed(name, true);
      if (!h) continue;
      OpenFile file{*h};
      const auto host = kv::dos::handle_host_path(file.handle);
      if (host && std::find(hosts.begin(), hosts.end(), *host) == hosts.end()) hosts.push_back(*host);
    }
  }
  return hosts;
}

void show(std::ostream &out, const kv::journal::Pending &p) {
  if (!p.problem.empty()) {
    out << p.journal << ": cannot be put back: " << p.problem << "\n";
    return;
  }
  out << p.journal << ": an operation cut short; putting it back restores:\n";
  for (const auto &f : p.files) {
    out << "  " << f.name << ": " << f.bytes << " bytes in " << f.places << " places";
    if (f.size >= 0) out << ", cut back to " << f.size << " bytes";
    out << "\n";
  }
}

int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err) {
  Action action = Action::put_back;
  std::vector<std::string_view> plain;
  for (auto a : args) {
    if (a == "--dry-run") action = Action::show;
    else if (a == "--discard") action = Action::discard;
    else plain.push_back(a);
  }
  if (plain.size() != 1) {
    err << "usage: kvtool recover FORMFILE [--dry-run | --discard]\n";
    return kUsage;
  }
  FormSession session;
  if (!session.open(plain[0], err)) return kUsage;
  std::vector<std::string> seen;
  int status = kSound;
  for (const std::string &host : form_files(session)) {
    const auto pending = kv::journal::pending_of(host);
    if (!pending || std::find(seen.begin(), seen.end(), pending->journal) != seen.end()) continue;
    seen.push_back(pending->journal);
    show(out, *pending);
    if (action == Action::show) {
      status = kUnsound;
    } else if (action == Action::discard) {
      std::string renamed;
      if (kv::journal::set_aside(pending->journal, renamed)) {
        out << "  set aside as " << renamed << "\n";
      } else {
        err << "kvtool: " << pending->journal << " cannot be renamed\n";
        status = kUsage;
      }
    } else if (!pending->problem.empty()) {
      out << "  left as it is; \"kvtool recover " << plain[0] << " --discard\" sets it aside\n";
      status = kUnsound;
    } else if (const int rc = kv::journal::put_back(pending->journal); rc == 0) {
      out << "  put back\n";
    } else {
      const auto problem = kv::journal::last_problem();
      out << "  not put back: "
          << (problem                ? problem->reason
              : rc == KV_LOCK_FAILED ? "in use by another program"
                                     : "failed")
          << "\n";
      status = kUnsound;
    }
  }
  if (seen.empty()) out << "no operation is left half done\n";
  return status;
}

KVTOOL_COMMAND(Command{"recover",
                       "recover FORMFILE [--dry-run | --discard]\n"
                       "    put back what operations cut short left on the files of every form;\n"
                       "    --dry-run only shows each journal, --discard sets it aside (NAME.JNL.SET-ASIDE)",
                       run});

}  // namespace
}  // namespace kvtool
