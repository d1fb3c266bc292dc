// `kvtool export --sqlite OUT.db FORMFILE [N] [--force]`: the records of form
// N, or of every form that has files, into a new SQLite database. One table
// per form, named after its set file; one column per field, named after its
// label, typed by the field type; the record number as the rowid; one SQL
// index per key field. Everything is written in one transaction; values go
// in as bound parameters only, and the names in the SQL are made of letters,
// digits and underscores.
#include <fcntl.h>
#include <korvane/cells.h>
#include <korvane/forms.h>
#include <korvane/index_check.h>
#include <korvane/read_steps.h>
#include <korvane/screen.h>
#include <kv/drives.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "field_text.h"
#include "files.h"
#include "forms_session.h"
#include "progress.h"
#include "stop_signals.h"

namespace kvtool {
namespace {

using kv::records::Field;

enum class Column { integer, real, text, date };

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

const char *sql_type(Column c) {
  switch (c) {
    case Column::integer: return "INTEGER";
    case Column::real: return "REAL";
    case Column::date: return "DATE";
    case Column::text: break;
  }
  return "TEXT";
}

std::string lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Letters, digits and single underscores, unique among `used` (compared
// without case, as SQLite compares names); `fallback` when nothing is left.
std::string safe_name(std::string_view text, const std::string &fallback, std::set<std::string> &used) {
  std::string name;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    else if (!name.empty() && name.back() != '_') name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  if (name.empty()) name = fallback;
  if (std::isdigit(static_cast<unsigned char>(name[0])) || lower(name).rfind("sqlite_", 0) == 0) name = "F_" + name;
  std::string unique = name;
  for (int k = 2; used.count(lower(unique)); ++k) unique = name + "_" + std::to_string(k);
  used.insert(lower(unique));
  return unique;
}

std::string quoted(const std::string &name) { return "\"" + name + "\""; }

bool digit(char c) { return c >= '0' && c <= '9'; }

// Two cells of digits or blanks as a number; -1 when either is another byte.
int two_cells(char a, char b) {
  if (!(digit(a) || a == ' ') || !(digit(b) || b == ' ')) return -1;
  if (a == ' ') return b == ' ' ? 0 : b - '0';
  return b == ' ' ? a - '0' : (a - '0') * 10 + (b - '0');
}

bool bind_integer(sqlite3_stmt *st, int at, const std::string &text) {
  const bool signed_ = !text.empty() && (text[0] == '-' || text[0] == '+');
  const bool negative = signed_ && text[0] == '-';
  std::size_t i = signed_ ? 1 : 0;
  if (i >= text.size() || text.size() - i > 18) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (!digit(text[i])) return false;
    v = v * 10 + (text[i] - '0');
  }
  sqlite3_bind_int64(st, at, negative ? -v : v);
  return true;
}

// Money as the field holds it ("  12.50", " -3.5 "): dollars, '.', cents.
bool bind_money(sqlite3_stmt *st, int at, const std::string &text) {
  const auto dot = text.find('.');
  if (dot == std::string::npos) return false;
  std::string dollars;
  for (char c : text.substr(0, dot))
    if (c != ' ') dollars += c;
  long long cents = 0, scale = 1;
  const std::string cent_cells = text.substr(dot + 1);
  for (std::size_t k = cent_cells.size(); k-- > 0;) {
    const char c = cent_cells[k];
    if (c != ' ' && !digit(c)) return false;
    if (c != ' ') cents += (c - '0') * scale;
    scale *= 10;
  }
  bool negative = false;
  std::size_t i = 0;
  if (!dollars.empty() && (dollars[0] == '-' || dollars[0] == '+')) {
    negative = dollars[0] == '-';
    i = 1;
  }
  if (dollars.size() - i > 15) return false;
  long long whole = 0;
  for (; i < dollars.size(); ++i) {
    if (!digit(dollars[i])) return false;
    whole = whole * 10 + (dollars[i] - '0');
  }
  const long long total = whole * scale + cents;
  sqlite3_bind_double(st, at, static_cast<double>(negative ? -total : total) / static_cast<double>(scale));
  return true;
}

// MM/DD/YY as the ISO date 19YY-MM-DD.
bool bind_date(sqlite3_stmt *st, int at, const std::string &text) {
  if (text.size() != 8) return false;
  const int month = two_cells(text[0], text[1]), day = two_cells(text[3], text[4]);
  if (month < 1 || day < 1 || !digit(text[6]) || !digit(text[7])) return false;
  char iso[32];
  std::snprintf(iso, sizeof iso, "19%c%c-%02d-%02d", text[6], text[7], month, day);
  sqlite3_bind_text(st, at, iso, -1, SQLITE_TRANSIENT);
  return true;
}

// A field the user left empty (every data cell blank) is NULL.
bool empty_field(const Field &f) {
  for (int i = f.start; i < f.start + f.cells; ++i)
    if (is_field_code(static_cast<unsigned char>(wbuf[i])) && wdbuf[i] != ' ') return false;
  return true;
}

void bind_field(sqlite3_stmt *st, int at, const Field &f) {
  if (empty_field(f)) {
    sqlite3_bind_null(st, at);
    return;
  }
  const std::string text = field_text(f);
  bool done = false;
  switch (column_of(f.code)) {
    case Column::integer: done = bind_integer(st, at, text); break;
    case Column::real: done = bind_money(st, at, text); break;
    case Column::date: done = bind_date(st, at, text); break;
    case Column::text: break;
  }
  // Anything else (text, or data that does not read as its type) as text.
  if (!done) sqlite3_bind_text(st, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// One form to export: its number, the table's name and the record numbers
// its first index reaches, in record order.
struct Table {
  int form = 0;
  std::string name;
  std::vector<unsigned long> records;
};

class Database {
 public:
  ~Database() {
    for (sqlite3_stmt *s : statements_) sqlite3_finalize(s);
    if (db_) sqlite3_close(db_);
  }
  bool open(const std::string &path, std::ostream &err) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return fail(err);
    // The journal and the sorting space stay in memory: nothing is written
    // beside the database file.
    return exec("PRAGMA journal_mode=MEMORY", err) && exec("PRAGMA temp_store=MEMORY", err) &&
           exec("PRAGMA synchronous=OFF", err);
  }
  bool exec(const std::string &sql, std::ostream &err) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK || fail(err);
  }
  sqlite3_stmt *prepare(const std::string &sql, std::ostream &err) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      fail(err);
      return nullptr;
    }
    statements_.push_back(st);
    return st;
  }
  bool fail(std::ostream &err) {
    err << "kvtool: SQLite: " << (db_ ? sqlite3_errmsg(db_) : "cannot open the database") << "\n";
    return false;
  }

 private:
  sqlite3 *db_ = nullptr;
  std::vector<sqlite3_stmt *> statements_;
};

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
  // A step at a time, again from the start when the index changed between
  // steps.
  kv::journal::ReadSteps steps({index_file.handle});
  const int rc = kv::journal::read_in_steps(steps, [&] {
    out.clear();
    beyond = 0;
    return kv::idx::walk_index(index_file.handle, &steps, [&](std::string_view, long record) {
      if (record >= 0 && static_cast<unsigned long>(record) < num_recs)
        out.push_back(static_cast<unsigned long>(record));
      else ++beyond;
    });
  });
  if (rc != 0) {
    err << "kvtool: " << names.front() << ": damaged index (code " << rc << "); run kvtool check\n";
    return false;
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return true;
}

std::string base_name(const std::string &path) {
  const auto slash = path.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Creates out as a new empty file; with force an existing file (not a
// directory) and the journal files SQLite may have left beside it go first.
bool create_output(const std::string &out, bool force, std::ostream &err) {
  for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
    const std::string path = out + suffix;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;
    if (!force) {
      err << "kvtool: " << path << " exists; --force replaces it\n";
      return false;
    }
    if (S_ISDIR(st.st_mode) || ::unlink(path.c_str()) != 0) {
      err << "kvtool: cannot replace " << path << "\n";
      return false;
    }
  }
  const int fd = ::open(out.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    err << "kvtool: cannot create " << out << "\n";
    return false;
  }
  ::close(fd);
  return true;
}

// Whether out is the same file as one of the files the forms use (the
// form file, a set, index or data file), which --force must not replace.
bool is_form_file(const std::string &out, const std::vector<std::string> &os2_names) {
  struct stat target {};
  if (stat(out.c_str(), &target) != 0) return false;
  for (const std::string &name : os2_names) {
    const auto host = kv::dos::host_path(name);
    struct stat st {};
    if (host && stat(host->c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) return true;
  }
  return false;
}

struct Options {
  std::string out;
  std::string_view form_file;
  std::optional<int> form;
  bool force = false;
};

std::optional<Options> parse(std::span<const std::string_view> args) {
  Options o;
  std::vector<std::string_view> plain;
  bool sqlite = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--force") o.force = true;
    else if (args[k] == "--sqlite" && k + 1 < args.size() && !sqlite) {
      sqlite = true;
      o.out = std::string(args[++k]);
    } else plain.push_back(args[k]);
  }
  if (!sqlite || o.out.empty() || plain.empty() || plain.size() > 2) return std::nullopt;
  o.form_file = plain[0];
  if (plain.size() == 2) {
    o.form = form_number_arg(plain[1]);
    if (!o.form) return std::nullopt;
  }
  return o;
}

// Writes one form's table: its rows, then its indexes. 0, or kUnsound when
// a record cannot be read, or -1 when SQLite or a stop ends the export.
int write_table(Database &db, FormSession &session, const Table &t, StopSignals &stops, Progress &progress,
                unsigned long &done, std::ostream &err) {
  std::vector<std::string> names;
  if (!session.load(t.form, err) || !session.read_names(names, err)) return -1;
  const auto data = open_listed(names.back(), true);
  if (!data) {
    err << "kvtool: cannot open the data file " << names.back() << "\n";
    return -1;
  }
  OpenFile data_file{*data};
  kv::records::DataHeader header;
  if (kv::records::read_header(data_file.handle, header) != 0) return -1;

  const auto fields = kv::records::fields();
  std::set<std::string> used{"recno"};
  std::vector<std::string> columns;
  std::string create = "CREATE TABLE " + quoted(t.name) + " (\"recno\" INTEGER PRIMARY KEY";
  std::string insert = "INSERT INTO " + quoted(t.name) + " VALUES (?";
  for (std::size_t k = 0; k < fields.size(); ++k) {
    columns.push_back(safe_name(fields[k].label, "F" + std::to_string(k + 1), used));
    create += ", " + quoted(columns.back()) + " " + sql_type(column_of(fields[k].code));
    insert += ", ?";
  }
  if (!db.exec(create + ")", err)) return -1;
  sqlite3_stmt *st = db.prepare(insert + ")", err);
  if (st == nullptr) return -1;
  int status = 0;
  for (unsigned long r : t.records) {
    if (stops.requested()) return -1;
    if (kv::records::read_record(data_file.handle, header, r) != 0) {
      err << "kvtool: record " << r << " of " << names.back() << " cannot be read\n";
      status = kUnsound;
      continue;
    }
    sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(r));
    for (std::size_t k = 0; k < fields.size(); ++k) bind_field(st, static_cast<int>(k) + 2, fields[k]);
    if (sqlite3_step(st) != SQLITE_DONE) return db.fail(err), -1;
    sqlite3_reset(st);
    ++done;
    progress.update(done, done);
  }
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (!fields[k].key) continue;
    const std::string index = t.name + "_" + columns[k];
    if (!db.exec("CREATE INDEX " + quoted(index) + " ON " + quoted(t.name) + " (" + quoted(columns[k]) + ")", err))
      return -1;
  }
  return status;
}

int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err) {
  const auto o = parse(args);
  if (!o) {
    err << "usage: kvtool export --sqlite OUT.db FORMFILE [N] [--force]\n";
    return kUsage;
  }
  FormSession session;
  if (!session.open(o->form_file, err)) return kUsage;

  // The forms to export and the records their first index reaches.
  std::vector<Table> tables;
  std::set<std::string> used_tables;
  std::vector<std::string> form_files{fmname};
  bool partial = false;
  unsigned long total = 0;
  const int first = o->form ? *o->form : 1, last = o->form ? *o->form : std::min(session.slots_written(), FORM_SLOTS);
  for (int n = first; n <= last; ++n) {
    std::vector<std::string> names;
    std::ostringstream quiet;
    std::ostream &why = o->form ? err : quiet;  // forms never built are passed over
    if (!session.load(n, why) || !session.read_names(names, why)) {
      if (o->form) return kUsage;
      continue;
    }
    form_files.insert(form_files.end(), names.begin(), names.end());
    form_files.push_back(kv::records::set_file());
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
      partial = true;
    }
    t.name = safe_name(base_name(kv::records::set_file()), "FORM" + std::to_string(n), used_tables);
    total += static_cast<unsigned long>(t.records.size());
    tables.push_back(std::move(t));
  }
  if (tables.empty()) {
    err << "kvtool: no form of " << o->form_file << " has files\n";
    return kUsage;
  }

  if (is_form_file(o->out, form_files)) {
    err << "kvtool: " << o->out << " is a file of the form file; choose another name\n";
    return kUsage;
  }
  if (!create_output(o->out, o->force, err)) return kUsage;
  int status = partial ? kUnsound : kSound;
  bool failed = false;
  {
    StopSignals stops;
    Progress progress(total);
    Database db;
    unsigned long done = 0;
    bool ok = db.open(o->out, err) && db.exec("BEGIN", err);
    for (std::size_t k = 0; ok && k < tables.size(); ++k) {
      const int rc = write_table(db, session, tables[k], stops, progress, done, err);
      if (rc < 0) ok = false;
      else if (rc != 0) status = rc;
    }
    ok = ok && db.exec("COMMIT", err);
    progress.finish();
    if (!ok) {
      // Half a database is no database: the file goes again.
      const bool stopped = stops.requested();
      if (stopped) err << "kvtool: stopped; " << o->out << " is not written\n";
      status = stopped ? kUnsound : kUsage;
      failed = true;
    }
  }
  if (failed) {
    ::unlink(o->out.c_str());
    return status;
  }
  for (const Table &t : tables) out << o->out << ": table " << t.name << ": " << t.records.size() << " records\n";
  return status;
}

KVTOOL_COMMAND(Command{"export",
                       "export --sqlite OUT.db FORMFILE [N] [--force]\n"
                       "    write the records of form N (or of every form) to a new SQLite database;\n"
                       "    --force replaces an existing OUT.db",
                       run});

}  // namespace
}  // namespace kvtool
