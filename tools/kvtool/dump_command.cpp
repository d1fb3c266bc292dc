// `kvtool dump FORMFILE N [--csv] [--all]`: the records of form N, in the
// order of its first index or, with --all, in data-file order; one column
// per field, named after the field's label. The CSV is what `kvtool load`
// reads back.
#include <korvane/index_check.h>
#include <korvane/journal.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "command.h"
#include "csv.h"
#include "field_text.h"
#include "files.h"
#include "journal_report.h"
#include "forms_session.h"

namespace kvtool {
namespace {

void print_row(std::ostream &out, const std::vector<std::string> &cells, const std::vector<std::size_t> &widths,
               bool as_csv) {
  if (as_csv) {
    csv::write_row(out, cells);
    return;
  }
  for (std::size_t k = 0; k < cells.size(); ++k) {
    out << (k ? "  " : "") << cells[k];
    if (k + 1 < cells.size()) out << std::string(widths[k] - std::min(widths[k], cells[k].size()), ' ');
  }
  out << "\n";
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
  kv::journal::SharedHold hold;  // no operation half way while the records are read
  if (const int rc = hold.take(data_file.handle); rc != 0) {
    report_refusal(err, plain[0], names.back(), rc);
    return kUsage;
  }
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
    const auto index = open_listed(names.front(), true);
    if (!index) {
      err << "kvtool: cannot open the index " << names.front() << "\n";
      return kUsage;
    }
    OpenFile index_file{*index};
    const int rc = kv::idx::walk_index(index_file.handle, [&](std::string_view, long record) {
      if (record >= 0) order.push_back(static_cast<unsigned long>(record));
    });
    if (rc != 0) {
      err << "kvtool: " << names.front() << ": damaged index (code " << rc << "); run kvtool check\n";
      return kUnsound;
    }
  }

  const auto fields = kv::records::fields();
  std::vector<std::string> titles;
  std::vector<std::size_t> widths;
  for (const auto &f : fields) {
    titles.push_back(f.label);
    widths.push_back(std::max(f.label.size(), static_cast<std::size_t>(f.cells)));
  }
  print_row(out, titles, widths, csv);
  const auto print_record = [&](unsigned long r) {
    if (r >= header.num_recs || kv::records::read_record(data_file.handle, header, r) != 0) {
      err << "kvtool: record " << r << " is not in the data file\n";
      status = kUnsound;
      return;
    }
    std::vector<std::string> cells;
    for (const auto &f : fields) cells.push_back(csv ? field_text(f) : kv::records::value(f));
    print_row(out, cells, widths, csv);
  };
  if (all) {
    for (unsigned long r = 0; r < header.num_recs; ++r) print_record(r);
  } else {
    for (unsigned long r : order) print_record(r);
  }
  return status;
}

KVTOOL_COMMAND(Command{"dump",
                       "dump FORMFILE N [--csv] [--all]  print form N's records in first-index order\n"
                       "dump FORMFILE N --all            ... in data-file order (--csv: RFC 4180)",
                       run});

}  // namespace
}  // namespace kvtool
