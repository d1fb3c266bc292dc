// What every export of kvtool (SQLite, PostgreSQL) takes from the forms, so
// that they agree: the forms to export and the records their first index
// reaches, the names of tables and columns, and each field's value typed
// by its field type.
#ifndef KVTOOL_EXPORT_SOURCE_H
#define KVTOOL_EXPORT_SOURCE_H

#include <korvane/form_tools.h>

#include <iosfwd>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms_session.h"

namespace kvtool {

// The column type of a field type: numbers integer, money real, dates date,
// the rest text.
enum class Column { integer, real, text, date };
Column column_of(unsigned char code);

// Letters, digits and single underscores, unique among `used` (compared
// without case, as SQL compares names); `fallback` when nothing is left.
std::string safe_name(std::string_view text, const std::string &fallback, std::set<std::string> &used);

// The column of each field of the form in the buffers, beside "recno".
std::vector<std::string> column_names(std::span<const kv::records::Field> fields);

// A field of the record in the buffers as its column holds it.
struct Value {
  enum class Kind { null, integer, real, date, text };
  Kind kind = Kind::null;
  long long integer = 0;
  double real = 0;
  int year = 0, month = 0, day = 0;  // a date
  // The text of a text field, the ISO date (19YY-MM-DD) of a date, and the
  // field's text when its data does not read as its type (Kind::text).
  std::string text;
};
// NULL when the user left the field empty (every data cell blank).
Value field_value(const kv::records::Field &field);

// One form to export: its number, the table's name and the record numbers
// its first index reaches, in record order.
struct Table {
  int form = 0;
  std::string name;
  std::vector<unsigned long> records;
};

struct ExportPlan {
  std::vector<Table> tables;
  std::vector<std::string> form_files;  // the form file and every file its forms name
  bool partial = false;                 // index entries past a data file's end were left out
  unsigned long total = 0;              // records in all tables
};

// Form `form`, or every form of the session's file that has files, with
// the records to export. 0, or the exit status with a message in err.
int plan_export(FormSession &session, std::string_view form_file, std::optional<int> form, ExportPlan &plan,
                std::ostream &err);

}  // namespace kvtool

#endif
