// `kvtool check FORMFILE N`: every index of form N checked as `kvtool index
// check` does, and cross-checked with the data file: each entry's record
// lies below num_recs and its key is the key field's text in that record; a
// unique (NumKy) index holds each key once.
#include <korvane/cells.h>
#include <korvane/forms.h>
#include <kv/index_check.h>
#include <kv/journal.h>
#include <kv/read_steps.h>
#include <kv/cp437.h>

#include <algorithm>
#include <filesystem>
#include <kv/host_files.h>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "command.h"
#include "files.h"
#include "journal_report.h"
#include "forms_session.h"
#include "relational_check.h"

namespace kvtool {
namespace {

constexpr std::size_t kMaxReported = 20;

unsigned long long file_size(HFILE handle) {
  ULONG end = 0;
  if (DosSetFilePtr(handle, 0, FILE_END, &end) != NO_ERROR) return 0;
  return end;
}

// The data file's own faults: its size against the records its header
// counts, and a relational form's records against its base form's.
bool check_data_file(FormSession &session, int n, const std::string &name, HFILE data, HFILE base_data,
                     const kv::records::DataHeader &header, kv::journal::ReadSteps &steps, std::ostream &out) {
  std::vector<std::string> problems;
  const unsigned long long size = file_size(data);
  const unsigned long long expected =
      header.hdr_size + static_cast<unsigned long long>(header.num_recs) * header.rec_size;
  if (size < expected)
    problems.push_back("the file holds " + std::to_string(size) + " bytes, shorter than the " +
                       std::to_string(expected) + " its header's " + std::to_string(header.num_recs) +
                       " records take: num_recs runs beyond the file");
  else if (size > expected)
    problems.push_back("the file holds " + std::to_string(size) + " bytes, longer than the " +
                       std::to_string(expected) + " its header's " + std::to_string(header.num_recs) + " records take");
  const int own = kv::records::own_number();
  const int ref = kv::records::reference_number();
  if (ref >= 1 && ref <= FORM_SLOTS && ref != own && ref != n)
    check_relational(session, n, ref, data, header, problems, kMaxReported, &steps, base_data);
  if (problems.empty()) {
    out << name << ": sound: " << header.num_recs << " records of " << header.rec_size << " bytes\n";
    return true;
  }
  out << name << ": NOT sound; first problems found:\n";
  for (const auto &p : problems) out << "  " << p << "\n";
  return false;
}

// Removes the side files (.JNL, .SHM) in the folders of the form's files
// whose own file no longer exists (an index renamed or removed by hand, a
// rebuild's new index of an earlier version); live journals stay.
void fix_side_files(const std::vector<std::string> &names, HFILE data, std::ostream &out) {
  std::vector<std::string> folders;
  const auto add_folder = [&](HFILE h) {
    const auto host = kv::dos::handle_host_path(h);
    if (!host) return;
    const std::string folder = std::filesystem::path(*host).parent_path().string();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  };
  add_folder(data);
  for (std::size_t i = 0; i + 1 < names.size(); ++i)
    if (const auto h = open_listed(names[i], true)) {
      OpenFile file{*h};
      add_folder(file.handle);
    }
  std::vector<std::string> removed;
  for (const std::string &folder : folders) {
    std::error_code ec;
    std::vector<std::string> bases;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 4 && (name.ends_with(".JNL") || name.ends_with(".SHM")))
        bases.push_back(folder + "/" + name.substr(0, name.size() - 4));
    }
    std::sort(bases.begin(), bases.end());
    bases.erase(std::unique(bases.begin(), bases.end()), bases.end());
    for (const std::string &base : bases) kv::journal::remove_side_files(base, removed);
  }
  for (const std::string &r : removed) out << "removed " << r << "\n";
}

// The index files of a form, opened before the locks are taken (null where
// one cannot be opened).
using Indexes = std::vector<std::unique_ptr<OpenFile>>;

// The check itself, with every file of the form held by steps (and the base
// form's data file, for a relational form: base_data, else 0).
int check_form(FormSession &session, int n, const std::vector<std::string> &names, const OpenFile &data_file,
               HFILE base_data, const Indexes &indexes, kv::journal::ReadSteps &steps, std::ostream &out) {
  kv::records::DataHeader header;
  if (const int rc = kv::records::read_header(data_file.handle, header); rc != 0) {
    out << names.back() << ": NOT sound: the header cannot be read or is damaged (code " << rc << ")\n";
    return kUnsound;
  }
  if (header.rec_size != kv::records::form_record_size())
    out << names.back() << ": note: rec_size " << header.rec_size << " differs from the form's "
        << kv::records::form_record_size() << "\n";

  bool sound = check_data_file(session, n, names.back(), data_file.handle, base_data, header, steps, out);
  std::vector<kv::records::Field> keys;
  for (const auto &f : kv::records::fields())
    if (f.key) keys.push_back(f);
  // A relational form keeps no key fields: its keys live in the base form,
  // whose records it follows.
  const bool own_keys = !keys.empty();
  const auto base = relational_base(session, n);
  std::vector<unsigned long> not_entered;            // base records without a record here, by the first index
  std::vector<std::pair<std::string, long>> counts;  // entries of each index walked
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    if (!indexes[i]) {
      out << names[i] << ": NOT sound: cannot be opened\n";
      sound = false;
      continue;
    }
    const OpenFile &index_file = *indexes[i];
    const auto report = kv::idx::check_index(index_file.handle, kMaxReported, &steps);
    std::vector<std::string> problems = report.problems;
    const bool unique = own_keys && i < keys.size() && is_unique_key_code(keys[i].code) != 0;
    std::map<std::string, int> seen;
    long entries = 0;
    std::vector<unsigned long> missing;
    if (report.sound()) {
      kv::idx::walk_index(index_file.handle, &steps, [&](std::string_view key, long record) {
        ++entries;
        // One line per problem: the entry, then what is wrong with it.
        auto note = [&](const auto &...parts) {
          if (problems.size() >= kMaxReported) return;
          std::ostringstream line;
          line << "entry \"" << kv::text::file_text(key) << "\" -> " << record << ": ";
          (line << ... << parts);
          problems.push_back(line.str());
        };
        // A relational form's records follow its base form's: an entry past
        // its data file but within the base form's is a base record not
        // entered on it yet (a customer without an order); past both, damage.
        if (record < 0 || (own_keys && static_cast<unsigned long>(record) >= header.num_recs)) {
          note("record beyond num_recs ", header.num_recs);
          return;
        }
        if (base && static_cast<unsigned long>(record) >= header.num_recs) {
          if (static_cast<unsigned long>(record) < base->records) missing.push_back(static_cast<unsigned long>(record));
          else note("record beyond the ", base->records, " records of form ", base->form);
          return;
        }
        if (unique && ++seen[std::string(key)] == 2) note("unique key held twice");
        if (!own_keys || i >= keys.size()) return;
        steps.step();
        if (kv::records::read_record(data_file.handle, header, static_cast<unsigned long>(record)) != 0) {
          note("the record cannot be read");
          return;
        }
        const std::string stored = kv::records::key_text(keys[i]);
        if (stored != key) note("the record's key field holds \"", kv::text::file_text(stored), "\"");
      });
    }
    if (report.sound()) {
      counts.emplace_back(names[i], entries);
      // Each record is in every index once at most: more entries than
      // records is damage (fewer are the records deleted).
      if (own_keys && static_cast<unsigned long>(entries) > header.num_recs)
        problems.push_back("holds " + std::to_string(entries) + " entries, more than the " +
                           std::to_string(header.num_recs) + " records of " + names.back());
    }
    if (problems.empty() && missing.empty()) {
      out << names[i] << ": sound: " << entries << " entries, all in " << names.back() << "\n";
    } else if (problems.empty()) {
      out << names[i] << ": sound: " << entries << " entries, " << entries - static_cast<long>(missing.size()) << " in "
          << names.back() << " and " << missing.size() << " not entered there yet\n";
    } else {
      sound = false;
      out << names[i] << ": NOT sound; first problems found:\n";
      for (const auto &p : problems) out << "  " << p << "\n";
    }
    if (i == 0) not_entered = std::move(missing);
  }
  // Every index of a form holds every record the others hold.
  for (const auto &[name, count] : counts) {
    if (count == counts.front().second) continue;
    out << "form " << n << ": NOT sound: its indexes hold different numbers of entries:";
    for (const auto &[other, c] : counts) out << " " << other << " " << c;
    out << "\n";
    sound = false;
    break;
  }
  if (sound && own_keys && !counts.empty() && static_cast<unsigned long>(counts.front().second) < header.num_recs)
    out << names.back() << ": note: " << header.num_recs - static_cast<unsigned long>(counts.front().second)
        << " records are in no index (deleted)\n";
  if (base && !not_entered.empty()) {
    std::sort(not_entered.begin(), not_entered.end());
    out << names.back() << ": note: " << not_yet_entered(*base, n, not_entered) << "\n";
  }
  return sound ? kSound : kUnsound;
}

int run(std::span<const std::string_view> all_args, std::ostream &out, std::ostream &err) {
  bool fix_side = false;
  std::vector<std::string_view> args;
  for (const auto a : all_args) {
    if (a == "--fix-side-files") fix_side = true;
    else args.push_back(a);
  }
  const auto n = args.size() == 2 ? form_number_arg(args[1]) : std::nullopt;
  if (!n) {
    err << "usage: kvtool check FORMFILE N [--fix-side-files]\n";
    return kUsage;
  }
  FormSession session;
  std::vector<std::string> names;
  const auto data = open_form_data(session, args[0], *n, names, err, true);
  if (!data) return kUsage;
  OpenFile data_file{*data};
  if (fix_side) fix_side_files(names, data_file.handle, out);
  // A relational form is checked against its base form's records: their
  // data file is held too, first, as the base form's writers take it
  // before the indexes the two forms share.
  std::unique_ptr<OpenFile> base_data;
  if (const auto base = open_base_data(session, *n)) base_data = std::make_unique<OpenFile>(*base);
  Indexes indexes;
  std::vector<HFILE> files;
  if (base_data) files.push_back(base_data->handle);
  files.push_back(data_file.handle);
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    const auto index = open_listed(names[i], true);
    indexes.push_back(index ? std::make_unique<OpenFile>(*index) : nullptr);
    if (index) files.push_back(*index);
  }
  // The shared locks of a search, a step at a time: no operation is under
  // way while a step reads, one another program left half done is rolled
  // back first, and a change between steps starts the check again. The
  // report is shown once the files were read whole with no change.
  kv::journal::ReadSteps steps(files);
  std::ostringstream report;
  int status = kSound;
  const int rc = kv::journal::read_in_steps(steps, [&] {
    report.str("");
    status = check_form(session, *n, names, data_file, base_data ? base_data->handle : 0, indexes, steps, report);
    return 0;
  });
  if (rc == kv::journal::kRefused) {
    report_refusal(out, args[0], names.back(), rc);
    return kUnsound;
  }
  if (rc != 0) {
    err << "kvtool: " << names.back() << " is in use (code " << rc << ")\n";
    return kUsage;
  }
  out << report.str();
  return status;
}

KVTOOL_COMMAND(Command{"check",
                       "check FORMFILE N [--fix-side-files]\n"
                       "    check every index of form N and its entries against the data file;\n"
                       "    --fix-side-files first removes the side files (.JNL, .SHM) of files gone",
                       run});

}  // namespace
}  // namespace kvtool
