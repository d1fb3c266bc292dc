// The names of a form's columns: one name per field, the same for every
// command and exporter that shows records as columns (dump's header, the
// header load recognises, the columns of export --sqlite, and any exporter
// added beside them). Call column_names() with the form in the cell buffers
// (FormSession::load); each exporter then makes its own identifiers from the
// names, sql_identifier() for SQL databases.
//
// A field is named after its own label: the label text left of it on its
// row, read across a currency sign and the blanks around it ("Credit
// limit:  $" before a money field gives "Credit limit"), without the dots
// and colon that lead up to the field ("Name........:" gives "Name"). A
// field without such a label takes the nearest label on its row (beyond a
// gap, or after the field), else the heading in the row above its cells
// (read past one ruling line such as "-----"); a label without a letter or
// digit does not count. A field with none is "field_<n>", n its place among
// the fields (from 1). A name met
// a second time gets " 2", a third time " 3" ("Note", "Note 2"). Names are
// UTF-8: the form's label bytes are code page 437, as the screen shows them.
#pragma once

#include <kv/form_tools.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kvtool {

// The name of each field, in the order of fields.
std::vector<std::string> column_names(const std::vector<kv::records::Field> &fields);

// A column name as an SQL identifier, to be written in double quotes:
// letters (ASCII, and any character beyond ASCII), digits and single
// underscores for everything else; "F_" in front of a leading digit or of
// "sqlite_"; fallback where nothing is left. Unique among `used`, compared
// without regard to ASCII case (as SQLite and quoted PostgreSQL names
// compare), with "_2", "_3" added; the identifier is added to `used`.
std::string sql_identifier(std::string_view name, const std::string &fallback, std::set<std::string> &used);

// The SQL identifiers of the fields' columns, for every SQL exporter alike:
// sql_identifier() of each column name, unique beside "recno", with
// "field_<n>" where a name leaves nothing.
std::vector<std::string> sql_columns(const std::vector<kv::records::Field> &fields);

// Whether a header cell names the column `name`: blanks around it, case,
// and an underscore for a blank aside ("customer_no" names "Customer no").
bool names_column(std::string_view cell, std::string_view name);

}  // namespace kvtool
