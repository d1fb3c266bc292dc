// `kvtool table check FILE` and `kvtool table dump FILE`: a step program's
// table file checked, or listed as the Source dialog lists it.
#include <kv/table_format.h>
#include <kv/transfer.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <string>

#include "command.h"
#include "files.h"

namespace kvtool {
namespace {

// A file longer than the largest table is read only as far as one reaches.
constexpr unsigned long kMostBytes = TBL_HEADER_BYTES + (TBL_MAX_ELEMENTS + 1UL) * TBL_ELEMENT_BYTES;

std::optional<std::string> read_table_file(std::string_view path, std::ostream &err) {
  const auto h = open_existing(path);
  if (!h) {
    err << "kvtool: cannot open " << path << "\n";
    return std::nullopt;
  }
  OpenFile file{*h};
  ULONG end = 0;
  if (DosSetFilePtr(file.handle, 0, FILE_END, &end) != NO_ERROR) {
    err << "kvtool: cannot read " << path << "\n";
    return std::nullopt;
  }
  std::string bytes(std::min<unsigned long>(end, kMostBytes), '\0');
  const auto read = kv::locked_read(kv::range_of(file.handle, 0, static_cast<unsigned long>(bytes.size())),
                                    bytes.data(), static_cast<ULONG>(bytes.size()));
  if (!read.ok()) {
    err << "kvtool: cannot read " << path << "\n";
    return std::nullopt;
  }
  bytes.resize(read.got);
  return bytes;
}

const unsigned char *bytes_of(const std::string &s) { return reinterpret_cast<const unsigned char *>(s.data()); }

// Fresh elements still carry the cell name Table-Alloc gave them: a column
// name of one or two letters and a row number.
bool is_fresh(const unsigned char *element) {
  if (!kv::table::statement_of(element).empty() || element[0] != 'M') return false;
  const std::string name = kv::table::read_fresh(element).name;
  std::size_t letters = 0;
  while (letters < name.size() && std::isupper(static_cast<unsigned char>(name[letters]))) ++letters;
  if (letters < 1 || letters > 2 || letters == name.size()) return false;
  return std::all_of(name.begin() + static_cast<long>(letters), name.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// One listing line: step at column 3, form at 11, row at 19, column at 26
// and the statement at 32 of the Source dialog's area, which starts at 1.
std::string line(long step, const unsigned char *element) {
  std::string out(44, ' ');
  auto put = [&](std::size_t at, const std::string &text) { out.replace(at - 1, text.size(), text); };
  put(3, std::to_string(step));
  if (is_fresh(element)) {
    put(32, kv::table::read_fresh(element).name);
  } else {
    const kv::table::Step s = kv::table::read_step(element);
    put(11, std::to_string(s.form));
    put(19, std::to_string(s.row));
    put(26, std::to_string(s.col));
    std::string text = s.statement;
    for (char &c : text)
      if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
    put(32, text);
  }
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

int dump(std::string_view path, std::ostream &out, std::ostream &err) {
  const auto bytes = read_table_file(path, err);
  if (!bytes) return kUsage;
  if (bytes->size() < TBL_HEADER_BYTES) {
    err << "kvtool: " << path << ": the header cannot be read; run kvtool table check\n";
    return kUnsound;
  }
  const kv::table::Header header = kv::table::read_header(bytes_of(*bytes));
  if (const std::string fault = kv::table::header_fault(header); !fault.empty()) {
    err << "kvtool: " << path << ": " << fault << "; run kvtool table check\n";
    return kUnsound;
  }
  out << path << ": " << header.count << " steps, highest step " << header.highest << "\n";
  out << "STEP #  FORM #  ROW #  COL #  SYNTAX\n";
  // Elements the file does not hold read as zeros, as Table-Load reads them.
  unsigned char element[TBL_ELEMENT_BYTES];
  for (long k = 1; k <= header.count; ++k) {
    std::fill(std::begin(element), std::end(element), 0);
    const std::size_t at = kv::table::element_offset(k);
    if (at < bytes->size())
      std::copy_n(bytes->data() + at, std::min<std::size_t>(TBL_ELEMENT_BYTES, bytes->size() - at), element);
    out << line(k, element) << "\n";
  }
  return kSound;
}

int check(std::string_view path, std::ostream &out, std::ostream &err) {
  const auto bytes = read_table_file(path, err);
  if (!bytes) return kUsage;
  const auto faults = kv::table::check_table(*bytes);
  if (faults.empty()) {
    const kv::table::Header header = kv::table::read_header(bytes_of(*bytes));
    out << path << ": sound: " << header.count << " elements of " << header.element_size << " bytes, highest step "
        << header.highest << "\n";
    return kSound;
  }
  out << path << ": NOT sound:\n";
  for (const auto &f : faults) out << "  " << f << "\n";
  return kUnsound;
}

int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err) {
  if (args.size() == 2 && args[0] == "check") return check(args[1], out, err);
  if (args.size() == 2 && args[0] == "dump") return dump(args[1], out, err);
  err << "usage: kvtool table check FILE | kvtool table dump FILE\n";
  return kUsage;
}

KVTOOL_COMMAND(Command{"table",
                       "table check FILE   check the header and elements of a step program's table file\n"
                       "table dump FILE    list its steps as the Source dialog does (fresh elements by cell name)",
                       run});

}  // namespace
}  // namespace kvtool
