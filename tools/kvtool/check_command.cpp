// `kvtool check FORMFILE N`: every index of form N checked as `kvtool index
// check` does, and cross-checked with the data file: each entry's record
// lies below num_recs and its key is the key field's text in that record; a
// unique (NumKy) index holds each key once.
#include <korvane/cells.h>
#include <korvane/index_check.h>

#include <map>
#include <ostream>
#include <sstream>
#include <vector>

#include "command.h"
#include "files.h"
#include "forms_session.h"

namespace kvtool {
namespace {

constexpr std::size_t kMaxReported = 20;

int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err) {
  const auto n = args.size() == 2 ? form_number_arg(args[1]) : std::nullopt;
  if (!n) {
    err << "usage: kvtool check FORMFILE N\n";
    return kUsage;
  }
  FormSession session;
  std::vector<std::string> names;
  const auto data = open_form_data(session, args[0], *n, names, err);
  if (!data) return kUsage;
  OpenFile data_file{*data};
  kv::records::DataHeader header;
  if (const int rc = kv::records::read_header(data_file.handle, header); rc != 0) {
    out << names.back() << ": NOT sound: the header cannot be read or is damaged (code " << rc << ")\n";
    return kUnsound;
  }
  if (header.rec_size != kv::records::form_record_size())
    out << names.back() << ": note: rec_size " << header.rec_size << " differs from the form's "
        << kv::records::form_record_size() << "\n";

  std::vector<kv::records::Field> keys;
  for (const auto &f : kv::records::fields())
    if (f.key) keys.push_back(f);
  // A relational form keeps no key fields: its keys live in the base form.
  const bool own_keys = !keys.empty();
  bool sound = true;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    const auto index = open_existing(names[i]);
    if (!index) {
      out << names[i] << ": NOT sound: cannot be opened\n";
      sound = false;
      continue;
    }
    OpenFile index_file{*index};
    const auto report = kv::idx::check_index(index_file.handle);
    std::vector<std::string> problems = report.problems;
    const bool unique = own_keys && i < keys.size() && is_unique_key_code(keys[i].code) != 0;
    std::map<std::string, int> seen;
    long entries = 0;
    if (report.sound()) {
      kv::idx::walk_index(index_file.handle, [&](std::string_view key, long record) {
        ++entries;
        // One line per problem: the entry, then what is wrong with it.
        auto note = [&](const auto &...parts) {
          if (problems.size() >= kMaxReported) return;
          std::ostringstream line;
          line << "entry \"" << key << "\" -> " << record << ": ";
          (line << ... << parts);
          problems.push_back(line.str());
        };
        if (record < 0 || static_cast<unsigned long>(record) >= header.num_recs) {
          note("record beyond num_recs ", header.num_recs);
          return;
        }
        if (unique && ++seen[std::string(key)] == 2) note("unique key held twice");
        if (!own_keys || i >= keys.size()) return;
        if (kv::records::read_record(data_file.handle, header, static_cast<unsigned long>(record)) != 0) {
          note("the record cannot be read");
          return;
        }
        const std::string stored = kv::records::key_text(keys[i]);
        if (stored != key) note("the record's key field holds \"", stored, "\"");
      });
    }
    if (problems.empty()) {
      out << names[i] << ": sound: " << entries << " entries, all in " << names.back() << "\n";
    } else {
      sound = false;
      out << names[i] << ": NOT sound; first problems found:\n";
      for (const auto &p : problems) out << "  " << p << "\n";
    }
  }
  return sound ? kSound : kUnsound;
}

KVTOOL_COMMAND(Command{"check", "check FORMFILE N    check every index of form N and its entries against the data file",
                       run});

}  // namespace
}  // namespace kvtool
