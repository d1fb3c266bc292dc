/*
 * Turns forms into an export plan and field contents into typed values. plan_export() loads the
 * chosen form, or each written slot in turn, walks its first index for the record numbers to
 * export, and names a table after its set file. For each record, field_value() reads the screen
 * and data buffers the forms library shares, so the form and record must be in place before it is
 * called. column_of() picks a column's type from the field code alone, and a value that does not
 * parse as that type falls back to text. safe_name() keeps table and column names usable and
 * distinct.
 */
#include "export_source.h"

#include <korvane/cells.h>
#include <korvane/forms.h>
#include <korvane/index_check.h>
#include <korvane/screen.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "command.h"
#include "field_text.h"
#include "files.h"

namespace kvtool {
namespace {

using kv::records::Field;

std::string lower(std::string s) {
  // The cast keeps bytes above 127 from reaching tolower() as negative values, for which its
  // behaviour is undefined.
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Two cells of digits or blanks as a number; -1 when either is another byte.
int two_cells(char a, char b) {
  // A blank on either side is dropped: " 7" and "7 " both give 7. Two blanks give 0, which
  // date_of() then refuses as a month or day.
  if (!(digit(a) || a == ' ') || !(digit(b) || b == ' ')) return -1;
  if (a == ' ') return b == ' ' ? 0 : b - '0';
  return b == ' ' ? a - '0' : (a - '0') * 10 + (b - '0');
}

std::optional<long long> integer_of(const std::string &text) {
  const bool signed_ = !text.empty() && (text[0] == '-' || text[0] == '+');
  const bool negative = signed_ && text[0] == '-';
  std::size_t i = signed_ ? 1 : 0;
  // An empty text or a lone sign is no number. Eighteen digits always fit a long long, so the loop
  // below needs no overflow check.
  if (i >= text.size() || text.size() - i > 18) return std::nullopt;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (!digit(text[i])) return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return negative ? -v : v;
}

// Money as the field holds it ("  12.50", " -3.5 "): dollars, '.', cents.
std::optional<double> money_of(const std::string &text) {
  const auto dot = text.find('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string dollars;
  for (char c : text.substr(0, dot))
    if (c != ' ') dollars += c;
  long long cents = 0, scale = 1;
  const std::string cent_cells = text.substr(dot + 1);
  // Cents are read from the right, and a blank cell still multiplies scale, so it counts as a zero
  // in its place. For " -3.5 " the cells "5 " give cents 50 and scale 100; with whole 3 the total
  // is 350, and the result -3.5.
  for (std::size_t k = cent_cells.size(); k-- > 0;) {
    const char c = cent_cells[k];
    if (c != ' ' && !digit(c)) return std::nullopt;
    if (c != ' ') cents += (c - '0') * scale;
    scale *= 10;
  }
  bool negative = false;
  std::size_t i = 0;
  if (!dollars.empty() && (dollars[0] == '-' || dollars[0] == '+')) {
    negative = dollars[0] == '-';
    i = 1;
  }
  if (dollars.size() - i > 15) return std::nullopt;
  long long whole = 0;
  for (; i < dollars.size(); ++i) {
    if (!digit(dollars[i])) return std::nullopt;
    whole = whole * 10 + (dollars[i] - '0');
  }
  const long long total = whole * scale + cents;
  return static_cast<double>(negative ? -total : total) / static_cast<double>(scale);
}

// MM/DD/YY as the date 19YY-MM-DD.
bool date_of(const std::string &text, Value &v) {
  if (text.size() != 8) return false;
  const int month = two_cells(text[0], text[1]), day = two_cells(text[3], text[4]);
  // Nothing is written to v before this test passes, so on false the caller can still fill v as
  // text. " 2/ 9/96" gives "1996-02-09".
  if (month < 1 || day < 1 || !digit(text[6]) || !digit(text[7])) return false;
  char iso[32];
  std::snprintf(iso, sizeof iso, "19%c%c-%02d-%02d", text[6], text[7], month, day);
  v.kind = Value::Kind::date;
  v.year = 1900 + (text[6] - '0') * 10 + (text[7] - '0');
  v.month = month;
  v.day = day;
  v.text = iso;
  return true;
}

// A field the user left empty (every data cell blank) is NULL.
bool empty_field(const Field &f) {
  // Only cells whose byte in wbuf is a field code hold data; the others in the field's span are
  // skipped, so they cannot make an empty field look filled.
  for (int i = f.start; i < f.start + f.cells; ++i)
    if (is_field_code(static_cast<unsigned char>(wbuf[i])) && wdbuf[i] != ' ') return false;
  return true;
}

// The record numbers the form's first index reaches, in record order.
// Entries past the end of the data file (a relational form whose records
// were not all entered) are counted in `beyond` and left out.
bool reachable(const std::vector<std::string> &names, unsigned long num_recs, std::vector<unsigned long> &out,
               unsigned long &beyond, std::ostream &err) {
  const auto index = open_listed(names.front(), true);
  if (!index) {
    err << "kvtool: cannot open the index " << names.front() << "\n";
    return false;
  }
  OpenFile index_file{*index};
  const int rc = kv::idx::walk_index(index_file.handle, [&](std::string_view, long record) {
    // A negative record number counts as beyond too. The count is of index entries, taken before
    // duplicates are removed.
    if (record >= 0 && static_cast<unsigned long>(record) < num_recs) out.push_back(static_cast<unsigned long>(record));
    else ++beyond;
  });
  if (rc != 0) {
    err << "kvtool: " << names.front() << ": damaged index (code " << rc << "); run kvtool check\n";
    return false;
  }
  // The index yields records in key order and may name one twice; sorting brings equal numbers
  // together so that unique() can drop them.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return true;
}

std::string base_name(const std::string &path) {
  const auto slash = path.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The name is cut at its first dot, after any drive or directory: "C:\DATA\A.B.SET" gives "A".
  const auto dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

Column column_of(unsigned char code) {
  switch (code) {
    case FLD_NUM_L:
    case FLD_NUM_R:
    case FLD_NUMKY_L:
    case FLD_NUMKY_R: return Column::integer;
    case FLD_DOLLAR: return Column::real;
    case FLD_MONTH: return Column::date;
    default: return Column::text;
  }
}

std::string safe_name(std::string_view text, const std::string &fallback, std::set<std::string> &used) {
  std::string name;
  for (char c : text) {
    // A run of other characters becomes one underscore, and none is kept at either end: "Amount
    // ($)" gives "Amount".
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    else if (!name.empty() && name.back() != '_') name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  if (name.empty()) name = fallback;
  // An unquoted SQL name cannot start with a digit, and SQLite reserves names that begin with
  // "sqlite_". The fallback passes through here as well.
  if (std::isdigit(static_cast<unsigned char>(name[0])) || lower(name).rfind("sqlite_", 0) == 0) name = "F_" + name;
  std::string unique = name;
  // SQLite compares names without regard to case, so `used` holds lower-case forms and any name a
  // caller puts in beforehand must be lower case. "Total" followed by "TOTAL" gives "Total" and
  // "TOTAL_2".
  for (int k = 2; used.count(lower(unique)); ++k) unique = name + "_" + std::to_string(k);
  used.insert(lower(unique));
  return unique;
}

std::vector<std::string> column_names(std::span<const Field> fields) {
  // Reserves the name of the record number column; a field labelled "Recno" becomes "Recno_2". The
  // result keeps the order of the fields, so index k fits both.
  std::set<std::string> used{"recno"};
  std::vector<std::string> columns;
  for (std::size_t k = 0; k < fields.size(); ++k)
    columns.push_back(safe_name(fields[k].label, "F" + std::to_string(k + 1), used));
  return columns;
}

Value field_value(const Field &f) {
  Value v;
  if (empty_field(f)) return v;
  const std::string text = field_text(f);
  switch (column_of(f.code)) {
    case Column::integer:
      if (const auto n = integer_of(text)) {
        v.kind = Value::Kind::integer;
        v.integer = *n;
        return v;
      }
      break;
    case Column::real:
      if (const auto d = money_of(text)) {
        v.kind = Value::Kind::real;
        v.real = *d;
        return v;
      }
      break;
    case Column::date:
      if (date_of(text, v)) return v;
      break;
    case Column::text: break;
  }
  // Anything else (text, or data that does not read as its type) as text.
  v.kind = Value::Kind::text;
  v.text = text;
  return v;
}

int plan_export(FormSession &session, std::string_view form_file, std::optional<int> form, ExportPlan &plan,
                std::ostream &err) {
  std::set<std::string> used_tables;
  // Only the file list is reset here; tables, total and partial add to what the caller passes in.
  plan.form_files = {fmname};
  const int first = form ? *form : 1, last = form ? *form : std::min(session.slots_written(), FORM_SLOTS);
  for (int n = first; n <= last; ++n) {
    std::vector<std::string> names;
    std::ostringstream quiet;
    // With a form number given, a form that cannot be loaded is an error and its message is shown.
    // Otherwise the message goes to `quiet` and the loop moves on. Failures further down end the
    // whole plan in both cases.
    std::ostream &why = form ? err : quiet;  // forms never built are passed over
    if (!session.load(n, why) || !session.read_names(names, why)) {
      if (form) return kUsage;
      continue;
    }
    plan.form_files.insert(plan.form_files.end(), names.begin(), names.end());
    plan.form_files.push_back(kv::records::set_file());
    const auto data = open_listed(names.back(), true);
    kv::records::DataHeader header;
    if (!data) {
      err << "kvtool: cannot open the data file " << names.back() << " of form " << n << "\n";
      return kUsage;
    }
    {
      OpenFile data_file{*data};
      if (kv::records::read_header(data_file.handle, header) != 0) {
        err << "kvtool: " << names.back() << ": the header cannot be read or is damaged\n";
        return kUsage;
      }
    }
    Table t;
    t.form = n;
    unsigned long beyond = 0;
    if (!reachable(names, header.num_recs, t.records, beyond, err)) return kUnsound;
    if (beyond != 0) {
      err << "kvtool: " << beyond << " entries of " << names.front() << " lead past the end of " << names.back()
          << "; those records of form " << n << " are left out\n";
      plan.partial = true;
    }
    // used_tables lives across the loop, so two forms whose set files share a base name still get
    // different tables, the second ending in "_2".
    t.name = safe_name(base_name(kv::records::set_file()), "FORM" + std::to_string(n), used_tables);
    plan.total += static_cast<unsigned long>(t.records.size());
    plan.tables.push_back(std::move(t));
  }
  if (plan.tables.empty()) {
    err << "kvtool: no form of " << form_file << " has files\n";
    return kUsage;
  }
  return 0;
}

}  // namespace kvtool
