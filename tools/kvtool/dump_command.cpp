// `kvtool dump FORMFILE N [--csv] [--all]`: the records of form N, in the
// order of its first index or, with --all, in data-file order; one column
// per field, named as column_names() names it. The CSV is what `kvtool load`
// reads back: each field's cells as stored (a name's parts at their places),
// in UTF-8; the plain listing shows the fields as a person reads them.
#include <kv/index_check.h>
#include <kv/read_steps.h>
#include <korvane/screen.h>
#include <kv/cp437.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "command.h"
#include "column_names.h"
#include "csv.h"
#include "field_text.h"
#include "field_values.h"
#include "files.h"
#include "journal_report.h"
#include "forms_session.h"
#include "relational_check.h"

namespace kvtool {
namespace {

// A plain row: each cell padded to its column's width (counted in
// characters), money to the right.
void print_row(std::ostream &out, const std::vector<std::string> &cells, const std::vector<std::size_t> &widths,
               const std::vector<bool> &right, bool as_csv) {
  if (as_csv) {
    csv::write_row(out, cells);
    return;
  }
  std::string line;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const std::size_t length = kv::text::utf8_length(cells[k]);
    const std::string pad(widths[k] - std::min(widths[k], length), ' ');
    line += k ? "  " : "";
    line += right[k] ? pad + cells[k] : cells[k] + (k + 1 < cells.size() ? pad : std::string());
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out << line << "\n";
}

// Form N's records into out, what is wrong with them into err, with the
// data file (and the first index, unless all) held by steps.
int dump_records(FormSession &session, int n, const OpenFile &data_file, const OpenFile *index_file,
                 const std::vector<std::string> &names, bool all, bool csv, kv::journal::ReadSteps &steps,
                 std::ostream &out, std::ostream &err) {
  kv::records::DataHeader header;
  if (const int rc = kv::records::read_header(data_file.handle, header); rc != 0) {
    err << "kvtool: " << names.back() << ": the header cannot be read or is damaged (code " << rc << ")\n";
    return kUnsound;
  }

  // A header that counts more records than the file holds is reported, and
  // only the records there are read.
  ULONG size = 0;
  DosSetFilePtr(data_file.handle, 0, FILE_END, &size);
  const unsigned long held = size > header.hdr_size ? (size - header.hdr_size) / header.rec_size : 0;
  int status = kSound;
  if (held < header.num_recs) {
    err << "kvtool: " << names.back() << ": the header counts " << header.num_recs << " records, the file holds "
        << held << "; run kvtool check\n";
    header.num_recs = held;
    status = kUnsound;
  }
  std::vector<unsigned long> order;
  if (!all) {
    const int rc = kv::idx::walk_index(index_file->handle, &steps, [&](std::string_view, long record) {
      if (record >= 0) order.push_back(static_cast<unsigned long>(record));
    });
    if (rc != 0) {
      err << "kvtool: " << names.front() << ": damaged index (code " << rc << "); run kvtool check\n";
      return kUnsound;
    }
  }

  // A relational form shows the base records not entered on it yet with
  // empty fields, in their place in the first index's order.
  const auto base = relational_base(session, n);
  std::vector<unsigned long> not_entered;
  if (base) {
    // Records beyond the base form's have no base record: check calls the
    // file unsound, and the listing in index order cannot reach them.
    if (const std::string beyond = without_base(*base, header.num_recs); !beyond.empty()) {
      err << "kvtool: " << names.back() << ": " << beyond << (all ? "" : " (left out)") << "\n";
      status = kUnsound;
    }
  }

  const auto fields = kv::records::fields();
  const std::vector<std::string> titles = column_names(fields);
  std::vector<std::size_t> widths;
  std::vector<bool> right;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    widths.push_back(std::max(kv::text::utf8_length(titles[k]), static_cast<std::size_t>(fields[k].cells)));
    right.push_back(column_type(fields[k]) == ColumnType::money);
  }
  print_row(out, titles, widths, std::vector<bool>(fields.size(), false), csv);
  const auto print_record = [&](unsigned long r) {
    steps.step();
    if (!all && base && r >= header.num_recs && r < base->records) {
      not_entered.push_back(r);
      clear_fields(fields);
    } else if (r >= header.num_recs || kv::records::read_record(data_file.handle, header, r) != 0) {
      err << "kvtool: record " << r << " is not in the data file\n";
      status = kUnsound;
      return;
    }
    std::vector<std::string> cells;
    // CSV keeps each field's cells as load takes them back; a plain dump
    // shows what a person reads. An empty field is an empty cell in both.
    for (const auto &f : fields)
      cells.push_back(empty_field(f) ? std::string() : csv ? kv::text::file_text(field_text(f)) : display_text(f));
    print_row(out, cells, widths, right, csv);
  };
  if (all) {
    for (unsigned long r = 0; r < header.num_recs; ++r) print_record(r);
  } else {
    for (unsigned long r : order) print_record(r);
  }
  if (!not_entered.empty()) {
    std::sort(not_entered.begin(), not_entered.end());
    err << "kvtool: " << names.back() << ": note: " << not_yet_entered(*base, n, not_entered) << "\n";
  }
  return status;
}

int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err) {
  bool csv = false, all = false;
  std::vector<std::string_view> plain;
  for (auto a : args) {
    if (a == "--csv") csv = true;
    else if (a == "--all") all = true;
    else plain.push_back(a);
  }
  const auto n = plain.size() == 2 ? form_number_arg(plain[1]) : std::nullopt;
  if (!n) {
    err << "usage: kvtool dump FORMFILE N [--csv] [--all]\n";
    return kUsage;
  }
  FormSession session;
  std::vector<std::string> names;
  const auto data = open_form_data(session, plain[0], *n, names, err, true);
  if (!data) return kUsage;
  OpenFile data_file{*data};
  std::unique_ptr<OpenFile> index_file;
  if (!all) {
    const auto index = open_listed(names.front(), true);
    if (!index) {
      err << "kvtool: cannot open the index " << names.front() << "\n";
      return kUsage;
    }
    index_file = std::make_unique<OpenFile>(*index);
  }
  // No operation half way while a step reads, and a change between steps
  // reads the records again from the start: what is shown is the records
  // as they were at one moment.
  kv::journal::ReadSteps steps(all ? std::vector<HFILE>{data_file.handle}
                                   : std::vector<HFILE>{data_file.handle, index_file->handle});
  std::ostringstream rows, notes;
  int status = kSound;
  const int rc = kv::journal::read_in_steps(steps, [&] {
    rows.str("");
    notes.str("");
    status = dump_records(session, *n, data_file, index_file.get(), names, all, csv, steps, rows, notes);
    return 0;
  });
  if (rc != 0) {
    report_refusal(err, plain[0], names.back(), rc);
    return kUsage;
  }
  out << rows.str();
  err << notes.str();
  return status;
}

KVTOOL_COMMAND(Command{"dump",
                       "dump FORMFILE N [--csv] [--all]  print form N's records in first-index order\n"
                       "dump FORMFILE N --all            ... in data-file order (--csv: RFC 4180)",
                       run});

}  // namespace
}  // namespace kvtool
