// `kvtool export --postgres CONNINFO FORMFILE [N] [--replace]`: the records of
// form N, or of every form that has files, into a PostgreSQL database, in
// the tables, column names and types of the SQLite export. Everything goes in
// one transaction, so a failure anywhere leaves the database as it was; the
// rows are loaded with COPY in its binary form, so record text is data only,
// and every name in a statement is quoted by libpq.
#include "export_postgres.h"

#include <korvane/forms.h>
#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command.h"
#include "export_source.h"
#include "field_text.h"
#include "files.h"
#include "forms_session.h"
#include "pg_copy.h"
#include "progress.h"
#include "stop_signals.h"

namespace kvtool {
namespace {

using kv::records::Field;

// The SQLite export's column types in PostgreSQL's words.
const char *pg_type(Column c) {
  switch (c) {
    case Column::integer: return "bigint";
    case Column::real: return "double precision";
    case Column::date: return "date";
    case Column::text: break;
  }
  return "text";
}

const char *type_word(Column c) {
  switch (c) {
    case Column::integer: return "a number";
    case Column::real: return "an amount of money";
    case Column::date: return "a date";
    case Column::text: break;
  }
  return "text";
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

  int write(FormSession &session, const Table &t) {
    std::vector<std::string> names;
    if (!session.load(t.form, err_) || !session.read_names(names, err_)) return -1;
    const auto data = open_listed(names.back(), true);
    if (!data) {
      err_ << "kvtool: cannot open the data file " << names.back() << "\n";
      return -1;
    }
    OpenFile data_file{*data};
    kv::records::DataHeader header;
    if (kv::records::read_header(data_file.handle, header) != 0) return -1;
    data_name_ = names.back();
    fields_ = kv::records::fields();
    const std::vector<std::string> columns = column_names(fields_);

    const std::string table = db_.identifier(t.name);
    std::string column_list = db_.identifier("recno");
    std::string create = "CREATE TABLE " + table + " (" + column_list + " bigint NOT NULL";
    std::vector<std::string> quoted;
    for (std::size_t k = 0; k < fields_.size(); ++k) {
      quoted.push_back(db_.identifier(columns[k]));
      if (table.empty() || quoted.back().empty()) {
        err_ << "kvtool: PostgreSQL: " << db_.error() << "\n";
        return -1;
      }
      create += ", " + quoted.back() + " " + pg_type(column_of(fields_[k].code));
      column_list += ", " + quoted.back();
    }
    if (replace_ && !db_.exec("DROP TABLE IF EXISTS " + table, err_)) return -1;
    std::string state;
    if (!db_.exec(create + ")", err_, &state)) {
      if (state == kDuplicateTable)
        err_ << "kvtool: the database has a table " << t.name << " already; --replace replaces it\n";
      return -1;
    }

    status_ = kSound;
    if (!copy(table, column_list, data_file.handle, header, t)) return -1;
    // The keys after the rows: one pass over the table each, not one per row.
    if (!db_.exec("ALTER TABLE " + table + " ADD PRIMARY KEY (" + db_.identifier("recno") + ")", err_)) return -1;
    for (std::size_t k = 0; k < fields_.size(); ++k)
      if (fields_[k].key && !db_.exec("CREATE INDEX ON " + table + " (" + quoted[k] + ")", err_)) return -1;
    return status_;
  }

  unsigned long latin1_values() const { return latin1_; }

 private:
  bool copy(const std::string &table, const std::string &column_list, HFILE data, const kv::records::DataHeader &header,
            const Table &t) {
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
    for (unsigned long r : t.records) {
      if (stops_.requested()) {
        abandon = "the export was stopped";
        break;
      }
      if (kv::records::read_record(data, header, r) != 0) {
        err_ << "kvtool: record " << r << " of " << data_name_ << " cannot be read\n";
        status_ = kUnsound;
        continue;
      }
      rows.row(static_cast<int>(fields_.size()) + 1);
      rows.int8(static_cast<long long>(r));
      for (const Field &f : fields_) put(rows, f, r);
      if (rows.bytes().size() >= kChunk) {
        if (!send(rows)) return false;
      }
      ++done_;
      progress_.update(done_, done_);
    }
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

  // One field of the record in the buffers. A value that its column's type
  // cannot hold (a damaged record: letters in a number, February 30) is
  // reported and goes in as NULL; text that is not UTF-8 goes in as Latin-1.
  void put(pg::CopyRows &rows, const Field &f, unsigned long record) {
    const Value v = field_value(f);
    const Column column = column_of(f.code);
    switch (v.kind) {
      case Value::Kind::null: rows.null(); return;
      case Value::Kind::integer: rows.int8(v.integer); return;
      case Value::Kind::real: rows.float8(v.real); return;
      case Value::Kind::date:
        if (const auto days = pg::days_since_2000(v.year, v.month, v.day)) {
          rows.date(*days);
          return;
        }
        break;
      case Value::Kind::text:
        if (column != Column::text) break;
        if (pg::valid_text(v.text)) rows.text(v.text);
        else {
          rows.text(pg::latin1_to_utf8(v.text));
          ++latin1_;
        }
        return;
    }
    err_ << "kvtool: record " << record << " of " << data_name_ << ": \"" << f.label << "\" holds \"" << field_text(f)
         << "\", not " << type_word(column) << "; the column is left NULL\n";
    status_ = kUnsound;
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
  int status_ = kSound;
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
  ExportPlan plan;
  if (const int rc = plan_export(session, o->form_file, o->form, plan, err); rc != 0) return rc;

  const Connection db(o->conninfo);
  if (!db.ok()) {
    err << "kvtool: PostgreSQL: " << db.error() << "\n";
    return kUsage;
  }
  if (PQsetClientEncoding(db.get(), "UTF8") != 0) {
    err << "kvtool: PostgreSQL: " << db.error() << "\n";
    return kUsage;
  }
  int status = plan.partial ? kUnsound : kSound;
  bool ok = db.exec("BEGIN", err);
  StopSignals stops;
  unsigned long latin1 = 0;
  {
    Progress progress(plan.total);
    unsigned long done = 0;
    for (std::size_t k = 0; ok && k < plan.tables.size(); ++k) {
      TableWriter writer(db, o->replace, stops, progress, done, err);
      const int rc = writer.write(session, plan.tables[k]);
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
  for (const Table &t : plan.tables) out << where << ": table " << t.name << ": " << t.records.size() << " records\n";
  return status;
}

}  // namespace kvtool
