#include "export_tables.h"

#include <korvane/forms.h>
#include <korvane/screen.h>
#include <kv/index_check.h>
#include <kv/journal.h>
#include <kv/lock_waits.h>
#include <kv/read_steps.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "column_names.h"
#include "command.h"
#include "field_values.h"
#include "files.h"
#include "journal_report.h"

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

// A record of an export's step: its data cells as read (the form's whole
// data buffer), empty when it could not be read.
struct StepRow {
  unsigned long record = 0;
  std::string cells;
};
// As many as a long reader reads under one lock.
constexpr std::size_t kRowsPerStep = kv::journal::ReadSteps::kUnitsPerStep;

// Between two steps: a program waiting for the data file gets its lock
// before the next step asks again (one that asked again at once would win
// every time). Waits without a lock until the other holds it, a moment at
// most: one that does not come meanwhile gets the next turn.
void give_way(HFILE file) {
  if (!kv::dos::lock_awaited({file})) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  while (std::chrono::steady_clock::now() < until) {
    if (kv::dos::locked_elsewhere(file, kv::journal::kOperationLock.offset, kv::journal::kOperationLock.bytes)) return;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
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
    return kExportEnded;
  }
  OpenFile file{*data};
  // The records a step at a time under the data file's shared lock: none is
  // read while another program changes it, and one an operation left half
  // done is put back first. A step's rows go out only once its lock is gone,
  // so that a slow database never keeps writers waiting, and each goes out
  // once: nothing read is ever read again.
  kv::journal::ReadSteps steps({file.handle});
  std::vector<StepRow> rows;
  int status = kSound;
  for (std::size_t next = 0, end = 0; next < t.records.size(); next = end) {
    end = std::min(t.records.size(), next + kRowsPerStep);
    bool header_read = true;
    const int rc = kv::journal::read_in_steps(steps, [&] {
      rows.clear();
      kv::records::DataHeader header;
      header_read = kv::records::read_header(file.handle, header) == 0;
      for (std::size_t k = next; k < end && header_read; ++k) {
        StepRow &step_row = rows.emplace_back();
        step_row.record = t.records[k];
        if (kv::records::read_record(file.handle, header, step_row.record) == 0) step_row.cells.assign(wdbuf, KV_CELLS);
      }
      return 0;
    });
    if (rc != 0) {
      report_refusal(err, fmname, data_file, rc);
      return kExportEnded;
    }
    if (!header_read) {
      err << "kvtool: " << data_file << ": the header cannot be read or is damaged\n";
      return kExportEnded;
    }
    for (const StepRow &r : rows) {
      if (r.cells.empty()) {
        err << "kvtool: record " << r.record << " of " << data_file << " cannot be read\n";
        status = kUnsound;
        continue;
      }
      std::copy(r.cells.begin(), r.cells.end(), wdbuf);
      if (!row(r.record)) return kExportEnded;
    }
    give_way(file.handle);
  }
  const auto fields = kv::records::fields();
  for (const unsigned long r : t.not_entered) {
    clear_fields(fields);
    if (!row(r)) return kExportEnded;
  }
  return status;
}

}  // namespace kvtool
