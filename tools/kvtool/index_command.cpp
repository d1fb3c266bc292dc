// `kvtool index check FILE` and `kvtool index dump FILE`.
#include <kv/index_check.h>
#include <kv/read_steps.h>

#include <ostream>
#include <sstream>

#include "command.h"
#include "files.h"

namespace kvtool {
namespace {

// Prints a key in quotes as printable ASCII on one line: a quote or backslash gets a backslash
// before it, and any other byte outside 0x20..0x7E becomes two hex digits, so byte 0x0A is shown
// as \x0A.
void print_key(std::ostream &out, std::string_view key) {
  static const char hex[] = "0123456789ABCDEF";
  out << '"';
  for (const char ch : key) {
    // Where char is signed, a byte from 0x80 up would be negative and index before the start of
    // hex.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') out << '\\' << ch;
    else if (c >= 0x20 && c < 0x7f) out << ch;
    else out << "\\x" << hex[c >> 4] << hex[c & 15];
  }
  out << '"';
}

void print_header(std::ostream &out, const INDEX &h) {
  out << "Root " << h.Root << ", Key_Len " << h.Key_Len << ", Max_Obj " << h.Max_Obj << ", Nxt_Node " << h.Nxt_Node
      << ", End_Node " << h.End_Node << ", L_Justified " << h.L_Justified << ", R_Justified " << h.R_Justified << "\n";
}

// Returns kUsage when the file cannot be opened or read through, kUnsound when problems were found
// in it, and kSound otherwise.
int check(std::string_view path, std::ostream &out, std::ostream &err) {
  const auto h = open_existing(path, true);
  if (!h) {
    err << "kvtool: cannot open " << path << "\n";
    return kUsage;
  }
  // Closes the handle on every return below.
  OpenFile file{*h};
  // A step at a time, again from the start when the file changed between
  // steps: writers never wait for the whole check.
  kv::journal::ReadSteps steps({file.handle});
  kv::idx::CheckReport report;
  if (const int rc = kv::journal::read_in_steps(steps,
                                                [&] {
                                                  // Assigned whole on each pass, so a pass begun again
                                                  // keeps nothing of the one before. The 0 returned
                                                  // says only that the pass ran to its end; what it
                                                  // found is in report, which is why a nonzero rc is
                                                  // not taken as damage.
                                                  report = kv::idx::check_index(file.handle, 20, &steps);
                                                  return 0;
                                                });
      rc != 0) {
    err << "kvtool: " << path << " is in use (code " << rc << ")\n";
    return kUsage;
  }
  if (report.sound()) {
    out << path << ": sound: " << report.keys << " keys, " << report.depth << " levels, " << report.tree_nodes
        << " nodes in the tree, " << report.free_nodes << " free\n";
    return kSound;
  }
  out << path << ": NOT sound; first problems found:\n";
  for (const auto &p : report.problems) out << "  " << p << "\n";
  return kUnsound;
}

int dump(std::string_view path, std::ostream &out, std::ostream &err) {
  const auto h = open_existing(path, true);
  if (!h) {
    err << "kvtool: cannot open " << path << "\n";
    return kUsage;
  }
  OpenFile file{*h};
  INDEX header{};
  // Read once ahead of the listing so that an unreadable header gets its own message. The listing
  // reads it again, because a writer may change it in between.
  if (const int code = read_index_header(file.handle, &header); code != 0) {
    err << "kvtool: " << path << ": the header cannot be read (code " << code << ")\n";
    return kUnsound;
  }
  // The keys as they were at one moment: read a step at a time, again from
  // the start when the file changed between steps, shown once read whole.
  kv::journal::ReadSteps steps({file.handle});
  std::ostringstream listing;
  const int code = kv::journal::read_in_steps(steps, [&] {
    // Emptied at the start of each pass; otherwise keys gathered by an abandoned pass would be
    // listed twice.
    listing.str("");
    if (const int rc = read_index_header(file.handle, &header); rc != 0) return rc;
    print_header(listing, header);
    return kv::idx::walk_index(file.handle, &steps, [&](std::string_view key, long record) {
      print_key(listing, key);
      listing << ' ' << record << "\n";
    });
  });
  // Printed before code is looked at, so that the keys reached before a failure are still shown.
  out << listing.str();
  if (code != 0) {
    err << "kvtool: " << path << ": the listing stopped at a damaged node (code " << code
        << "); run kvtool index check\n";
    return kUnsound;
  }
  return kSound;
}

// args[0] is the subcommand and args[1] the file; a missing or extra argument gets the usage line.
int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err) {
  if (args.size() == 2 && args[0] == "check") return check(args[1], out, err);
  if (args.size() == 2 && args[0] == "dump") return dump(args[1], out, err);
  err << "usage: kvtool index check FILE | kvtool index dump FILE\n";
  return kUsage;
}

KVTOOL_COMMAND(Command{"index",
                       "index check FILE   check every invariant of an index file\n"
                       "index dump FILE    print the header and the keys with their records in key order",
                       run});

}  // namespace
}  // namespace kvtool
