// A field's value typed for a column of a database or a person, read from
// the cell buffers where kv::records::read_record put a record: what
// export --sqlite writes, and what any other exporter is to write, so that
// every export gives the same values. Text is UTF-8, turned from the code
// page 437 bytes of the files.
//
//   field type                  column type  value
//   Num, NumKy (L and R)        integer      the number; text where the data is no number
//   Dollar (with its Cents)     money        exact: units / 10^decimals ("12.50": 1250, 2)
//   date (Month/Day/Year)       date         the ISO date 19YY-MM-DD; text where it is no date
//   every other type            text         display_text()
//
// An empty field (every data cell blank) is null whatever its type.
#pragma once

#include <kv/form_tools.h>

#include <string>
#include <vector>

namespace kvtool {

enum class ColumnType { integer, money, date, text };

// The column type of a field, by its field code.
ColumnType column_type(const kv::records::Field &field);

struct FieldValue {
  ColumnType type = ColumnType::text;  // text also where the data does not read as the field's type
  bool null = false;                   // an empty field
  long long integer = 0;               // integer
  long long units = 0;                 // money: units / 10^decimals
  int decimals = 0;
  std::string text;  // text, the ISO date, money as a decimal ("-3.50"), the integer's digits
  double money() const;
};

FieldValue field_value(const kv::records::Field &field);

// Whether the user left the field empty: every data cell a blank.
bool empty_field(const kv::records::Field &field);

// Blanks the data cells of the fields: the row of a base record that has
// no record of a relational form yet.
void clear_fields(const std::vector<kv::records::Field> &fields);

// The field as a person reads it, in UTF-8: a name's parts without their
// padding, joined by their separators and a blank ("Abbott, Lena"); fields
// without alignment with their leading blanks, which are data; the others
// without surrounding blanks, money and dates as stored ("  12.50" as
// "12.50", "02/09/96"). Empty for an empty field.
std::string display_text(const kv::records::Field &field);

}  // namespace kvtool
