// What an export writes, the same for every exporter (export --sqlite, and
// any other beside it): one table per form that has files, named after its
// set file; in each, the records the form's first index reaches, in record
// order, and for a relational form also the base records not entered on it
// yet, as rows of empty fields (see relational_check.h). Columns come from
// column_names.h (sql_columns() for SQL databases), values from
// field_values.h; each_row() walks a table's rows for every exporter.
#pragma once

#include <kv/form_tools.h>
#include <os2.h>

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "forms_session.h"
#include "relational_check.h"

namespace kvtool {

struct ExportTable {
  int form = 0;
  std::string name;                        // the set file's name without extension, as an SQL identifier
  std::vector<unsigned long> records;      // record numbers, ascending
  std::optional<RelationalBase> base;      // for a relational form
  std::vector<unsigned long> not_entered;  // base records with no record of this form yet, ascending
  std::size_t rows() const { return records.size() + not_entered.size(); }
};

struct ExportPlan {
  std::vector<ExportTable> tables;
  std::vector<std::string> files;  // every file of the forms (form, set, index, data files), OS/2 names
  unsigned long rows = 0;          // of all tables
  bool partial = false;            // index entries led past a data file; those records are left out
};

// The tables of form `only`, or of every form of the session's form file
// that has files. Messages (and the notes of relational forms) go to err;
// nullopt when the files cannot be used, with the exit status in status.
std::optional<ExportPlan> plan_export(FormSession &session, std::optional<int> only, std::ostream &err, int &status);

// Before a table's rows: form t.form into the buffers; names gets its set
// file's names. false with a message.
bool load_table_form(FormSession &session, const ExportTable &t, std::vector<std::string> &names, std::ostream &err);

// A table's rows in order, each put into the cell buffers before row(record
// number) is called: the records the form's index reaches, read from its
// data file (OS/2 name data_file), then the base records not entered yet, as
// empty fields. Form t.form must be in the buffers (load_table_form). The
// records are read a step at a time under the data file's shared lock, and
// handed to row() between steps. A record that cannot be read is reported
// and passed over. kSound; kUnsound when a record was passed over;
// kExportEnded when the data file cannot be read or taken (with a message)
// or row returned false.
int each_row(const ExportTable &t, const std::string &data_file, const std::function<bool(unsigned long)> &row,
             std::ostream &err);

}  // namespace kvtool
