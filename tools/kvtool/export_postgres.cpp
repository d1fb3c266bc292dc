// `kvtool export --postgres CONNINFO FORMFILE [N] [--replace]`: the records of
// form N, or of every form that has files, into a PostgreSQL database, in the
// tables, column names, types and rows of the SQLite export (export_tables.h,
// column_names.h, field_values.h). Everything goes in one transaction, so a
// failure anywhere leaves the database as it was; the rows are loaded with
// COPY in its binary form, so record text is data only, and every name in a
// statement is quoted by libpq.
#include "export_postgres.h"

#include <korvane/forms.h>
#include <libpq-fe.h>

#include <charconv>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "column_names.h"
#include "command.h"
#include "export_tables.h"
#include "field_values.h"
#include "forms_session.h"
#include "pg_copy.h"
#include "progress.h"
#include "stop_signals.h"

namespace kvtool {
namespace {

using kv::records::Field;

// The SQLite export's column types in PostgreSQL's words.
const char *pg_type(ColumnType c) {
  switch (c) {
    case ColumnType::integer: return "bigint";
    case ColumnType::money: return "double precision";
    case ColumnType::date: return "date";
    case ColumnType::text: break;
  }
  return "text";
}

const char *type_word(ColumnType c) {
  switch (c) {
    case ColumnType::integer: return "a number";
    case ColumnType::money: return "an amount of money";
    case ColumnType::date: return "a date";
    case ColumnType::text: break;
  }
  return "text";
}

// The ISO date of field_value() ("1996-02-09") as days since 2000-01-01;
// nullopt when it is no day of the calendar.
std::optional<std::int32_t> iso_days(std::string_view iso) {
  if (iso.size() != 10) return std::nullopt;
  static constexpr std::size_t kAt[] = {0, 5, 8}, kLength[] = {4, 2, 2};
  int parts[3] = {};
  for (int k = 0; k < 3; ++k) {
    const char *first = iso.data() + kAt[k], *last = first + kLength[k];
    if (std::from_chars(first, last, parts[k]).ptr != last) return std::nullopt;
  }
  return pg::days_since_2000(parts[0], parts[1], parts[2]);
}

// What a message of the server or of libpq says, without its line end.
std::string message_of(const char *text) {
  std::string m = text ? text : "";
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  return m;
}

constexpr const char *kDuplicateTable = "42P07";

class Connection {
 public:
  explicit Connection(const std::string &conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
    // DROP TABLE IF EXISTS and the like tell their notices; they are not ours to show.
    if (conn_)
      PQsetNoticeProcessor(
          conn_, [](void *, const char *) {}, nullptr);
  }
  ~Connection() {
    if (conn_) PQfinish(conn_);
  }
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;

  PGconn *get() const { return conn_; }
  bool ok() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
  std::string error() const { return message_of(conn_ ? PQerrorMessage(conn_) : "out of memory"); }

  // A name quoted for a statement; empty when libpq cannot quote it.
  std::string identifier(const std::string &name) const {
    char *q = PQescapeIdentifier(conn_, name.data(), name.size());
    if (q == nullptr) return {};
    std::string out = q;
    PQfreemem(q);
    return out;
  }

  // Runs one statement without parameters; its SQLSTATE goes to `state`.
  bool exec(const std::string &sql, std::ostream &err, std::string *state = nullptr) const {
    const std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn_, sql.c_str()), &PQclear);
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
    if (state != nullptr && r) {
      const char *code = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
      *state = code ? code : "";
    }
    if (state == nullptr || *state != kDuplicateTable)
      err << "kvtool: PostgreSQL: " << message_of(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_)) << "\n";
    return false;
  }

 private:
  PGconn *conn_;
};

struct Options {
  std::string conninfo;
  std::string_view form_file;
  std::optional<int> form;
  bool replace = false;
};

std::optional<Options> parse(std::span<const std::string_view> args) {
  Options o;
  std::vector<std::string_view> plain;
  bool postgres = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--replace") o.replace = true;
    else if (args[k] == "--postgres" && k + 1 < args.size() && !postgres) {
      postgres = true;
      o.conninfo = std::string(args[++k]);
    } else if (args[k].starts_with("--")) return std::nullopt;
    else plain.push_back(args[k]);
  }
  if (!postgres || plain.empty() || plain.size() > 2) return std::nullopt;
  o.form_file = plain[0];
  if (plain.size() == 2) {
    o.form = form_number_arg(plain[1]);
    if (!o.form) return std::nullopt;
  }
  return o;
}

// Loads one form's table. 0, kUnsound when a record or a value could not be
// taken (reported, the rest goes in), -1 when the export has to end.
class TableWriter {
 public:
  TableWriter(const Connection &db, bool replace, StopSignals &stops, Progress &progress, unsigned long &done,
              std::ostream &err)
      : db_(db), replace_(replace), stops_(stops), progress_(progress), done_(done), err_(err) {}

  int write(FormSession &session, const ExportTable &t) {
    std::vector<std::string> names;
    if (!load_table_form(session, t, names, err_)) return kExportEnded;
    data_name_ = names.back();
    fields_ = kv::records::fields();
    column_names_ = column_names(fields_);
    const std::vector<std::string> columns = sql_columns(fields_);

    const std::string table = db_.identifier(t.name);
    std::string column_list = db_.identifier("recno");
    std::string create = "CREATE TABLE " + table + " (" + column_list + " bigint NOT NULL";
    std::vector<std::string> quoted;
    for (std::size_t k = 0; k < fields_.size(); ++k) {
      quoted.push_back(db_.identifier(columns[k]));
      if (table.empty() || quoted.back().empty()) {
        err_ << "kvtool: PostgreSQL: " << db_.error() << "\n";
        return kExportEnded;
      }
      create += ", " + quoted.back() + " " + pg_type(column_type(fields_[k]));
      column_list += ", " + quoted.back();
    }
    if (replace_ && !db_.exec("DROP TABLE IF EXISTS " + table, err_)) return kExportEnded;
    std::string state;
    if (!db_.exec(create + ")", err_, &state)) {
      if (state == kDuplicateTable)
        err_ << "kvtool: the database has a table " << t.name << " already; --replace replaces it\n";
      return kExportEnded;
    }

    if (!copy(table, column_list, t)) return kExportEnded;
    // The keys after the rows: one pass over the table each, not one per row.
    if (!db_.exec("ALTER TABLE " + table + " ADD PRIMARY KEY (" + db_.identifier("recno") + ")", err_))
      return kExportEnded;
    for (std::size_t k = 0; k < fields_.size(); ++k)
      if (fields_[k].key && !db_.exec("CREATE INDEX ON " + table + " (" + quoted[k] + ")", err_)) return kExportEnded;
    return rows_status_ == kSound && !damaged_ ? kSound : kUnsound;
  }

  unsigned long latin1_values() const { return latin1_; }

 private:
  bool copy(const std::string &table, const std::string &column_list, const ExportTable &t) {
    PGconn *conn = db_.get();
    {
      const std::unique_ptr<PGresult, decltype(&PQclear)> r(
          PQexec(conn, ("COPY " + table + " (" + column_list + ") FROM STDIN (FORMAT binary)").c_str()), &PQclear);
      if (!r || PQresultStatus(r.get()) != PGRES_COPY_IN) {
        err_ << "kvtool: PostgreSQL: " << message_of(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn)) << "\n";
        return false;
      }
    }
    pg::CopyRows rows;
    rows.header();
    const char *abandon = nullptr;
    bool sent = true;
    rows_status_ = each_row(
        t, data_name_,
        [&](unsigned long r) {
          if (stops_.requested()) {
            abandon = "the export was stopped";
            return false;
          }
          rows.row(static_cast<int>(fields_.size()) + 1);
          rows.int8(static_cast<long long>(r));
          for (std::size_t k = 0; k < fields_.size(); ++k) put(rows, k, r);
          if (rows.bytes().size() >= kChunk && !(sent = send(rows))) return false;
          ++done_;
          progress_.update(done_, done_);
          return true;
        },
        err_);
    if (!sent) return false;
    // The data file could not be read: the COPY goes back with the rest.
    if (rows_status_ < 0 && abandon == nullptr) abandon = "the data file cannot be read";
    if (abandon == nullptr) {
      rows.trailer();
      if (!send(rows)) return false;
    }
    if (PQputCopyEnd(conn, abandon) != 1) {
      err_ << "kvtool: PostgreSQL: " << db_.error() << "\n";
      return false;
    }
    bool ok = true;
    while (PGresult *r = PQgetResult(conn)) {
      if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        if (abandon == nullptr) err_ << "kvtool: PostgreSQL: " << message_of(PQresultErrorMessage(r)) << "\n";
        ok = false;
      }
      PQclear(r);
    }
    return ok && abandon == nullptr;
  }

  bool send(pg::CopyRows &rows) {
    if (PQputCopyData(db_.get(), rows.bytes().data(), static_cast<int>(rows.bytes().size())) != 1) {
      err_ << "kvtool: PostgreSQL: " << db_.error() << "\n";
      return false;
    }
    rows.clear();
    return true;
  }

  // Field k of the row in the buffers, as field_value() gives it to every
  // exporter. A value that its column's type cannot hold (a damaged record:
  // letters in a number, February 30), which SQLite would keep as text, is
  // reported and goes in as NULL. Text is UTF-8 from code page 437; should
  // it not be, it goes in read as Latin-1 rather than end the COPY.
  void put(pg::CopyRows &rows, std::size_t k, unsigned long record) {
    const Field &f = fields_[k];
    const FieldValue v = field_value(f);
    const ColumnType column = column_type(f);
    if (v.null) {
      rows.null();
      return;
    }
    if (v.type == column) {
      switch (v.type) {
        case ColumnType::integer: rows.int8(v.integer); return;
        case ColumnType::money: rows.float8(v.money()); return;
        case ColumnType::date:
          if (const auto days = iso_days(v.text)) {
            rows.date(*days);
            return;
          }
          break;
        case ColumnType::text:
          if (pg::valid_text(v.text)) rows.text(v.text);
          else {
            rows.text(pg::latin1_to_utf8(v.text));
            ++latin1_;
          }
          return;
      }
    }
    err_ << "kvtool: record " << record << " of " << data_name_ << ": \"" << column_names_[k] << "\" holds \""
         << display_text(f) << "\", not " << type_word(column) << "; the column is left NULL\n";
    damaged_ = true;
    rows.null();
  }

  static constexpr std::size_t kChunk = 1 << 18;

  const Connection &db_;
  bool replace_;
  StopSignals &stops_;
  Progress &progress_;
  unsigned long &done_;
  std::ostream &err_;
  std::string data_name_;
  std::vector<Field> fields_;
  std::vector<std::string> column_names_;
  int rows_status_ = kSound;  // each_row()'s
  bool damaged_ = false;      // a value was left NULL
  unsigned long latin1_ = 0;
};

}  // namespace

int export_postgres(std::span<const std::string_view> args, std::ostream &out, std::ostream &err) {
  const auto o = parse(args);
  if (!o) {
    err << "usage: kvtool export --postgres CONNINFO FORMFILE [N] [--replace]\n";
    return kUsage;
  }
  FormSession session;
  if (!session.open(o->form_file, err)) return kUsage;
  int planned = kSound;
  const auto plan = plan_export(session, o->form, err, planned);
  if (!plan) return planned;

  const Connection db(o->conninfo);
  if (!db.ok()) {
    err << "kvtool: PostgreSQL: " << db.error() << "\n";
    return kUsage;
  }
  if (PQsetClientEncoding(db.get(), "UTF8") != 0) {
    err << "kvtool: PostgreSQL: " << db.error() << "\n";
    return kUsage;
  }
  int status = plan->partial ? kUnsound : kSound;
  bool ok = db.exec("BEGIN", err);
  StopSignals stops;
  unsigned long latin1 = 0;
  {
    Progress progress(plan->rows);
    unsigned long done = 0;
    for (std::size_t k = 0; ok && k < plan->tables.size(); ++k) {
      TableWriter writer(db, o->replace, stops, progress, done, err);
      const int rc = writer.write(session, plan->tables[k]);
      latin1 += writer.latin1_values();
      if (rc < 0) ok = false;
      else if (rc != kSound) status = rc;
    }
    ok = ok && !stops.requested() && db.exec("COMMIT", err);
    progress.finish();
  }
  if (!ok) {
    // Nothing of it stays: the transaction goes back (and with the
    // connection, should the statement not get through).
    std::ostream null_stream(nullptr);
    db.exec("ROLLBACK", null_stream);
    const bool stopped = stops.requested();
    err << "kvtool: " << (stopped ? "stopped; " : "") << "nothing was written to the database\n";
    return stopped ? kUnsound : kUsage;
  }
  if (latin1 != 0)
    err << "kvtool: " << latin1 << (latin1 == 1 ? " value was" : " values were")
        << " not UTF-8 and went in read as Latin-1\n";
  const std::string where = PQdb(db.get()) ? PQdb(db.get()) : "";
  for (const ExportTable &t : plan->tables) out << where << ": table " << t.name << ": " << t.rows() << " records\n";
  return status;
}

}  // namespace kvtool
