// `kvtool export --sqlite OUT.db FORMFILE [N] [--force]`: the tables of
// export_tables.h (one per form, named after its set file) in a new SQLite
// database; one column per field, named by column_names() and typed as
// field_values.h types it; the record number as the rowid; one SQL index per
// key field. Everything is written in one transaction; values go in as bound
// parameters only, and the names in the SQL are made of letters, digits and
// underscores. `--postgres` goes to export_postgres.cpp, which writes the
// same tables.
#include <fcntl.h>
#include <kv/drives.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "column_names.h"
#include "command.h"
#include "export_postgres.h"
#include "export_tables.h"
#include "field_values.h"
#include "forms_session.h"
#include "progress.h"
#include "stop_signals.h"

namespace kvtool {
namespace {

using kv::records::Field;

const char *sql_type(ColumnType c) {
  switch (c) {
    case ColumnType::integer: return "INTEGER";
    case ColumnType::money: return "REAL";
    case ColumnType::date: return "DATE";
    case ColumnType::text: break;
  }
  return "TEXT";
}

std::string quoted(const std::string &name) { return "\"" + name + "\""; }

void bind_field(sqlite3_stmt *st, int at, const Field &f) {
  const FieldValue v = field_value(f);
  if (v.null) {
    sqlite3_bind_null(st, at);
    return;
  }
  switch (v.type) {
    case ColumnType::integer: sqlite3_bind_int64(st, at, v.integer); return;
    case ColumnType::money: sqlite3_bind_double(st, at, v.money()); return;
    case ColumnType::date:
    case ColumnType::text: break;
  }
  sqlite3_bind_text(st, at, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
}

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
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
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
// a record cannot be read, or kExportEnded when SQLite or a stop ends the export.
int write_table(Database &db, FormSession &session, const ExportTable &t, StopSignals &stops, Progress &progress,
                unsigned long &done, std::ostream &err) {
  std::vector<std::string> names;
  if (!load_table_form(session, t, names, err)) return kExportEnded;
  const auto fields = kv::records::fields();
  const std::vector<std::string> columns = sql_columns(fields);
  std::string create = "CREATE TABLE " + quoted(t.name) + " (\"recno\" INTEGER PRIMARY KEY";
  std::string insert = "INSERT INTO " + quoted(t.name) + " VALUES (?";
  for (std::size_t k = 0; k < fields.size(); ++k) {
    create += ", " + quoted(columns[k]) + " " + sql_type(column_type(fields[k]));
    insert += ", ?";
  }
  if (!db.exec(create + ")", err)) return kExportEnded;
  sqlite3_stmt *st = db.prepare(insert + ")", err);
  if (st == nullptr) return kExportEnded;
  const int status = each_row(
      t, names.back(),
      [&](unsigned long r) {
        if (stops.requested()) return false;
        sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(r));
        for (std::size_t k = 0; k < fields.size(); ++k) bind_field(st, static_cast<int>(k) + 2, fields[k]);
        if (sqlite3_step(st) != SQLITE_DONE) return db.fail(err);
        sqlite3_reset(st);
        ++done;
        progress.update(done, done);
        return true;
      },
      err);
  if (status < 0) return kExportEnded;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (!fields[k].key) continue;
    const std::string index = t.name + "_" + columns[k];
    if (!db.exec("CREATE INDEX " + quoted(index) + " ON " + quoted(t.name) + " (" + quoted(columns[k]) + ")", err))
      return kExportEnded;
  }
  return status;
}

int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err) {
  if (std::find(args.begin(), args.end(), "--postgres") != args.end()) return export_postgres(args, out, err);
  const auto o = parse(args);
  if (!o) {
    err << "usage: kvtool export --sqlite OUT.db FORMFILE [N] [--force]\n"
           "       kvtool export --postgres CONNINFO FORMFILE [N] [--replace]\n";
    return kUsage;
  }
  FormSession session;
  if (!session.open(o->form_file, err)) return kUsage;

  int status = kSound;
  const auto plan = plan_export(session, o->form, err, status);
  if (!plan) return status;
  const std::vector<ExportTable> &tables = plan->tables;

  if (is_form_file(o->out, plan->files)) {
    err << "kvtool: " << o->out << " is a file of the form file; choose another name\n";
    return kUsage;
  }
  if (!create_output(o->out, o->force, err)) return kUsage;
  status = plan->partial ? kUnsound : kSound;
  bool failed = false;
  {
    StopSignals stops;
    Progress progress(plan->rows);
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
  for (const ExportTable &t : tables) out << o->out << ": table " << t.name << ": " << t.rows() << " records\n";
  return status;
}

KVTOOL_COMMAND(Command{"export",
                       "export --sqlite OUT.db FORMFILE [N] [--force]\n"
                       "    write the records of form N (or of every form) to a new SQLite database;\n"
                       "    --force replaces an existing OUT.db\n"
                       "export --postgres CONNINFO FORMFILE [N] [--replace]\n"
                       "    the same tables into a PostgreSQL database (libpq CONNINFO), in one transaction;\n"
                       "    --replace drops and creates the form's tables again",
                       run});

}  // namespace
}  // namespace kvtool
