/*
 * Compares a relational form's records with those of the form it refers to, matching them by
 * record number, and words the differences. The session holds one form at a time and the field
 * list follows it, so the functions that need the base form load it, copy out what they want and
 * load form n again before they return. Numbers and fields of form n must therefore be taken
 * before the switch or after the switch back.
 */
#include "relational_check.h"

#include <korvane/forms.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "files.h"

namespace kvtool {
namespace {

using kv::records::DataHeader;
using kv::records::Field;

// Blanks inside the text stay. Text of blanks alone has to return early, since substr with npos as
// its start would throw.
std::string trimmed(const std::string &text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool check_relational(FormSession &session, int n, int base, HFILE data, const DataHeader &header,
                      std::vector<std::string> &problems, std::size_t limit, kv::journal::ReadSteps *steps,
                      HFILE base_data) {
  const auto step = [steps] {
    if (steps != nullptr) steps->step();
  };
  // Lines past the limit are dropped silently, so a false result can come without a message when
  // problems was already full.
  auto note = [&](const auto &...parts) {
    if (problems.size() >= limit) return;
    std::ostringstream line;
    (line << ... << parts);
    problems.push_back(line.str());
  };
  std::ostringstream ignored;
  std::vector<std::string> base_names;
  if (!session.load(base, ignored) || !session.read_names(base_names, ignored)) {
    note("the base form ", base, " cannot be read");
    session.load(n, ignored);
    return false;
  }
  // Holds a base file opened here until the function returns. A handle passed in by the caller is
  // not put in it and stays the caller's.
  std::optional<OpenFile> own_file;
  if (base_data == 0) {
    if (const auto opened = open_listed(base_names.back(), true)) base_data = own_file.emplace(*opened).handle;
  }
  DataHeader base_header;
  if (base_data == 0) {
    note("the base form's data file ", base_names.back(), " cannot be opened");
    session.load(n, ignored);
    return false;
  }
  // Read under the caller's steps, which hold base_data: after any operation
  // left half done on it was put back.
  if (kv::records::read_header(base_data, base_header) != 0) {
    note("the base form's data file ", base_names.back(), " cannot be read");
    session.load(n, ignored);
    return false;
  }
  // The base form's keys by label, record by record.
  std::map<std::string, std::vector<std::string>> base_keys;
  // Copies, because the fields are still needed for reading after this walk and the list belongs
  // to the form now loaded.
  std::vector<Field> keys;
  for (const Field &f : kv::records::fields())
    if (f.key) keys.push_back(f);
  // With 35 records here and 32 in the base file, 0 to 31 are compared and 32 to 34 are reported
  // as having no base record.
  const unsigned long shared = std::min(header.num_recs, base_header.num_recs);
  try {
    for (unsigned long r = 0; r < shared && !keys.empty(); ++r) {
      step();
      if (kv::records::read_record(base_data, base_header, r) != 0) break;
      // Keys are appended in record order, so that the comparison below can look up record r at
      // index r.
      for (const Field &f : keys) base_keys[f.label].push_back(trimmed(kv::records::key_text(f)));
    }
  } catch (const kv::journal::ReadSteps::Changed &) {
    session.load(n, ignored);  // the caller starts again with its own form
    throw;
  }
  // From here on fields() describes form n again, which the choice of alike fields and the reads
  // of data rely on.
  session.load(n, ignored);

  for (unsigned long r = base_header.num_recs; r < header.num_recs; ++r) {
    note("record ", r, " has no base record: form ", base, " holds ", base_header.num_recs);
    // Further notes would be dropped anyway; leaving spares a walk over a possibly huge count.
    if (problems.size() >= limit) break;
  }
  std::vector<Field> alike;
  for (const Field &f : kv::records::fields())
    if (base_keys.count(f.label) != 0) alike.push_back(f);
  for (unsigned long r = 0; r < shared && !alike.empty() && problems.size() < limit; ++r) {
    // A Changed thrown here needs no catch, as form n is already back in the buffers.
    step();
    if (kv::records::read_record(data, header, r) != 0) {
      note("record ", r, " cannot be read");
      break;
    }
    for (const Field &f : alike) {
      const auto &column = base_keys[f.label];
      // The base read may have stopped early, leaving fewer keys than shared records; those
      // without a key are not compared.
      if (r >= column.size()) continue;
      const std::string held = kv::records::value(f);
      // An empty field is no fault; just a filled one must equal the key.
      if (!held.empty() && held != column[r])
        note("record ", r, ": \"", f.label, "\" holds \"", held, "\", its base record \"", column[r], "\"");
    }
  }
  return true;
}

std::optional<HFILE> open_base_data(FormSession &session, int n) {
  // Both numbers describe the form now loaded, so they are read before session.load replaces it. A
  // form that refers to itself counts as having no base.
  const int own = kv::records::own_number();
  const int ref = kv::records::reference_number();
  if (ref < 1 || ref > FORM_SLOTS || ref == own || ref == n) return std::nullopt;
  std::ostringstream ignored;
  std::vector<std::string> base_names;
  std::optional<HFILE> file;
  if (session.load(ref, ignored) && session.read_names(base_names, ignored))
    file = open_listed(base_names.back(), true);
  session.load(n, ignored);
  // The handle goes out bare, with no OpenFile around it, so closing it falls to the caller.
  return file;
}

std::optional<RelationalBase> relational_base(FormSession &session, int n) {
  const int own = kv::records::own_number();
  const int ref = kv::records::reference_number();
  if (ref < 1 || ref > FORM_SLOTS || ref == own || ref == n) return std::nullopt;
  // A form with key fields of its own keeps its own indexes and records.
  for (const Field &f : kv::records::fields())
    if (f.key) return std::nullopt;
  std::ostringstream ignored;
  std::vector<std::string> base_names;
  std::optional<RelationalBase> base;
  if (session.load(ref, ignored) && session.read_names(base_names, ignored)) {
    if (const auto data = open_listed(base_names.back(), true)) {
      OpenFile file{*data};
      DataHeader header;
      // Set only once the header was read, so a base that is returned carries a real count, which
      // may be zero.
      if (kv::records::read_header(file.handle, header) == 0) base = RelationalBase{ref, header.num_recs};
    }
  }
  session.load(n, ignored);
  return base;
}

// Gathers the numbers into ranges, splits the ranges of two, then prints at most four. From 3, 7,
// 9, 10, 11, 12 come the ranges 3, 7 and 9 to 12. The input must ascend, or one run breaks into
// several ranges.
std::string describe_records(const std::vector<unsigned long> &records) {
  constexpr std::size_t kRangesShown = 4;
  std::vector<std::pair<unsigned long, unsigned long>> ranges;
  for (const unsigned long r : records) {
    if (!ranges.empty() && ranges.back().second + 1 == r) ranges.back().second = r;
    else if (ranges.empty() || ranges.back().second != r) ranges.emplace_back(r, r);
  }
  // Two in a row read better as two numbers ("32 and 33").
  for (std::size_t k = 0; k < ranges.size(); ++k)
    if (ranges[k].second == ranges[k].first + 1) {
      // The second number is copied into its own range before the next line cuts it off the first:
      // 32 to 33 becomes 32 and 33.
      ranges.insert(ranges.begin() + static_cast<std::ptrdiff_t>(k) + 1, {ranges[k].second, ranges[k].second});
      ranges[k].second = ranges[k].first;
    }
  std::ostringstream out;
  out << (records.size() == 1 ? "record " : "records ");
  for (std::size_t k = 0; k < ranges.size() && k < kRangesShown; ++k) {
    // "and" comes before the very last range, so a list cut at four has commas only and ends with
    // the count of records, not of ranges.
    if (k > 0) out << (k + 1 == ranges.size() ? " and " : ", ");
    out << ranges[k].first;
    if (ranges[k].second != ranges[k].first) out << " to " << ranges[k].second;
  }
  if (ranges.size() > kRangesShown) out << ", ... (" << records.size() << " in all)";
  return out.str();
}

std::string without_base(const RelationalBase &base, unsigned long records) {
  if (records <= base.records) return {};
  std::vector<unsigned long> beyond;
  // Numbers start at 0, so a base of 32 records ends at 31 and the first one beyond it is 32.
  for (unsigned long r = base.records; r < records; ++r) beyond.push_back(r);
  return describe_records(beyond) + (beyond.size() == 1 ? " has" : " have") + " no base record: form " +
         std::to_string(base.form) + " holds " + std::to_string(base.records);
}

// A single record 32 gives "1 record of form 1 has no record of form 2 yet (record 32)", and "it"
// in place of "them".
std::string not_yet_entered(const RelationalBase &base, int n, const std::vector<unsigned long> &records) {
  std::ostringstream out;
  out << records.size() << (records.size() == 1 ? " record" : " records") << " of form " << base.form
      << (records.size() == 1 ? " has" : " have") << " no record of form " << n << " yet (" << describe_records(records)
      << "); dump and export show " << (records.size() == 1 ? "it" : "them") << " with empty fields";
  return out.str();
}

}  // namespace kvtool
