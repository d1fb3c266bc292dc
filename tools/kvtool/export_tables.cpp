#include "export_tables.h"

#include <korvane/forms.h>
#include <kv/index_check.h>
#include <kv/read_steps.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <sstream>

#include "column_names.h"
#include "command.h"
#include "field_values.h"
#include "files.h"

namespace kvtool {
namespace {

// The record numbers the form's first index reaches, in record order.
// Entries past the end of the data file are counted in `beyond` and left
// out, except that a relational form keeps those of its base form's records
// (in not_entered).
bool reachable(const std::vector<std::string> &names, unsigned long num_recs, ExportTable &t, unsigned long &beyond,
               std::ostream &err) {
  const auto index = open_listed(names.front(), true);
  if (!index) {
    err << "kvtool: cannot open the index " << names.front() << "\n";
    return false;
  }
  OpenFile index_file{*index};
  // A step at a time, again from the start when the index changed between
  // steps.
  kv::journal::ReadSteps steps({index_file.handle});
  const int rc = kv::journal::read_in_steps(steps, [&] {
    t.records.clear();
    t.not_entered.clear();
    beyond = 0;
    return kv::idx::walk_index(index_file.handle, &steps, [&](std::string_view, long record) {
      const auto r = static_cast<unsigned long>(record);
      if (record >= 0 && r < num_recs) t.records.push_back(r);
      else if (record >= 0 && t.base && r < t.base->records) t.not_entered.push_back(r);
      else ++beyond;
    });
  });
  if (rc != 0) {
    err << "kvtool: " << names.front() << ": damaged index (code " << rc << "); run kvtool check\n";
    return false;
  }
  for (auto *list : {&t.records, &t.not_entered}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  return true;
}

// A file name without folder and extension.
std::string base_name(const std::string &path) {
  const auto slash = path.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

std::optional<ExportPlan> plan_export(FormSession &session, std::optional<int> only, std::ostream &err, int &status) {
  ExportPlan plan;
  plan.files.push_back(fmname);
  std::set<std::string> used_tables;
  status = kUsage;
  const int first = only ? *only : 1, last = only ? *only : std::min(session.slots_written(), FORM_SLOTS);
  for (int n = first; n <= last; ++n) {
    std::vector<std::string> names;
    std::ostringstream quiet;
    std::ostream &why = only ? err : quiet;  // forms never built are passed over
    if (!session.load(n, why) || !session.read_names(names, why)) {
      if (only) return std::nullopt;
      continue;
    }
    plan.files.insert(plan.files.end(), names.begin(), names.end());
    plan.files.push_back(kv::records::set_file());
    const auto data = open_listed(names.back(), true);
    kv::records::DataHeader header;
    if (!data) {
      err << "kvtool: cannot open the data file " << names.back() << " of form " << n << "\n";
      return std::nullopt;
    }
    {
      OpenFile data_file{*data};
      if (kv::records::read_header(data_file.handle, header) != 0) {
        err << "kvtool: " << names.back() << ": the header cannot be read or is damaged\n";
        return std::nullopt;
      }
    }
    ExportTable t;
    t.form = n;
    t.base = relational_base(session, n);
    unsigned long beyond = 0;
    if (!reachable(names, header.num_recs, t, beyond, err)) {
      status = kUnsound;
      return std::nullopt;
    }
    if (!t.not_entered.empty())
      err << "kvtool: " << names.back() << ": note: " << not_yet_entered(*t.base, n, t.not_entered) << "\n";
    if (t.base) {
      if (const std::string extra = without_base(*t.base, header.num_recs); !extra.empty()) {
        err << "kvtool: " << names.back() << ": " << extra << " (left out)\n";
        plan.partial = true;
      }
    }
    if (beyond != 0) {
      err << "kvtool: " << beyond << " entries of " << names.front() << " lead past the end of " << names.back()
          << "; those records of form " << n << " are left out\n";
      plan.partial = true;
    }
    t.name = sql_identifier(base_name(kv::records::set_file()), "FORM" + std::to_string(n), used_tables);
    plan.rows += static_cast<unsigned long>(t.rows());
    plan.tables.push_back(std::move(t));
  }
  if (plan.tables.empty()) {
    err << "kvtool: no form of " << fmname << " has files\n";
    return std::nullopt;
  }
  status = kSound;
  return plan;
}

bool load_table_form(FormSession &session, const ExportTable &t, std::vector<std::string> &names, std::ostream &err) {
  return session.load(t.form, err) && session.read_names(names, err);
}

int each_row(const ExportTable &t, const std::string &data_file, const std::function<bool(unsigned long)> &row,
             std::ostream &err) {
  const auto data = open_listed(data_file, true);
  if (!data) {
    err << "kvtool: cannot open the data file " << data_file << "\n";
    return -1;
  }
  OpenFile file{*data};
  kv::records::DataHeader header;
  if (kv::records::read_header(file.handle, header) != 0) {
    err << "kvtool: " << data_file << ": the header cannot be read or is damaged\n";
    return -1;
  }
  int status = kSound;
  for (const unsigned long r : t.records) {
    if (kv::records::read_record(file.handle, header, r) != 0) {
      err << "kvtool: record " << r << " of " << data_file << " cannot be read\n";
      status = kUnsound;
      continue;
    }
    if (!row(r)) return -1;
  }
  const auto fields = kv::records::fields();
  for (const unsigned long r : t.not_entered) {
    clear_fields(fields);
    if (!row(r)) return -1;
  }
  return status;
}

}  // namespace kvtool
