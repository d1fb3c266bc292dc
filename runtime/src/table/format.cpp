// Encoding and decoding of the table header and elements.
#include <algorithm>
#include <utility>
#include <cstring>
#include <string>

#include "kv/le32.h"
#include "kv/table_format.h"

namespace kv::table {

// Translates between the raw bytes of a table and the structs Header, Fresh and Step. The numbers
// of the header and of a fresh element go through the little-endian helpers, while a step's form,
// row and column take one byte each. The functions work directly on the caller's buffer and rely
// on a whole header or element being there, which check_table establishes before it reads.
Header read_header(const unsigned char *header) {
  Header fields;
  fields.count = kv::get_le32s(header + TBL_COUNT_AT);
  fields.highest = kv::get_le32s(header + TBL_HIGHEST_AT);
  fields.element_size = kv::get_le32s(header + TBL_SIZE_AT);
  fields.next_offset = kv::get_le32s(header + TBL_NEXT_AT);
  return fields;
}

void write_header(unsigned char *header, const Header &fields) {
  kv::put_le32s(header + TBL_COUNT_AT, fields.count);
  kv::put_le32s(header + TBL_HIGHEST_AT, fields.highest);
  kv::put_le32s(header + TBL_SIZE_AT, fields.element_size);
  kv::put_le32s(header + TBL_NEXT_AT, fields.next_offset);
}

// Returns the first fault met, or an empty string. The highest step and next offset are left to
// check_table, which compares them with the count.
std::string header_fault(const Header &fields) {
  if (fields.count < 1) return "element count " + std::to_string(fields.count) + " is not positive";
  if (fields.count > TBL_MAX_ELEMENTS)
    return "element count " + std::to_string(fields.count) + " is beyond " + std::to_string(TBL_MAX_ELEMENTS);
  if (fields.element_size != TBL_ELEMENT_BYTES)
    return "element size " + std::to_string(fields.element_size) + " is not " + std::to_string(TBL_ELEMENT_BYTES);
  return {};
}

// Column 0 has a column name but makes no cell, so it gives an empty string just as a column out
// of range does. Column 28 with row 5 gives "AB5".
std::string cell_name(int column, long row) {
  const char *name = tbl_column_name(column);
  if (column < 1 || *name == '\0') return {};
  return name + std::to_string(row);
}

void write_fresh(unsigned char *element, const Fresh &fresh) {
  std::memset(element, 0, TBL_ELEMENT_BYTES);
  element[0] = 'M';
  kv::put_le32(element + 4, 4);
  kv::put_le32(element + 8, 0);
  kv::put_le32(element + 12, fresh.groups);
  kv::put_le32(element + 16, fresh.per_group);
  kv::put_le32(element + 20, fresh.offset);
  kv::put_le32(element + 24, 3);
  // One payload byte is held back for the terminator left by the memset, and the stored length
  // counts it: "AB5" stores 4.
  const std::size_t length = std::min<std::size_t>(fresh.name.size(), TBL_PAYLOAD_BYTES - 1);
  kv::put_le32(element + 28, static_cast<std::uint32_t>(length + 1));
  kv::put_le32(element + 32, fresh.sequence);
  std::memcpy(element + TBL_PAYLOAD_AT, fresh.name.data(), length);
}

Fresh read_fresh(const unsigned char *element) {
  Fresh fresh;
  fresh.groups = kv::get_le32(element + 12);
  fresh.per_group = kv::get_le32(element + 16);
  fresh.offset = kv::get_le32(element + 20);
  fresh.sequence = kv::get_le32(element + 32);
  const auto *payload = reinterpret_cast<const char *>(element + TBL_PAYLOAD_AT);
  fresh.name.assign(payload, strnlen(payload, TBL_PAYLOAD_BYTES - 1));
  return fresh;
}

std::string statement_of(const unsigned char *element) {
  const auto *text = reinterpret_cast<const char *>(element + TBL_STATEMENT_AT);
  // A statement that fills its field has no terminator, so the field's size bounds the search.
  return std::string(text, strnlen(text, TBL_STATEMENT_BYTES));
}

Step read_step(const unsigned char *element) {
  Step step;
  step.form = element[TBL_FORM_AT];
  step.row = element[TBL_ROW_AT];
  step.col = element[TBL_COL_AT];
  step.statement = statement_of(element);
  return step;
}

void write_step(unsigned char *element, const Step &step) {
  element[TBL_FORM_AT] = static_cast<unsigned char>(step.form);
  element[TBL_ROW_AT] = static_cast<unsigned char>(step.row);
  element[TBL_COL_AT] = static_cast<unsigned char>(step.col);
  // Clearing first keeps the tail of a longer earlier statement from showing behind a shorter one.
  std::memset(element + TBL_STATEMENT_AT, 0, TBL_STATEMENT_BYTES);
  std::memcpy(element + TBL_STATEMENT_AT, step.statement.data(),
              std::min<std::size_t>(step.statement.size(), TBL_STATEMENT_BYTES));
}

namespace {

constexpr int kStepBytes[] = {TBL_FORM_AT, TBL_ROW_AT, TBL_COL_AT};

}  // namespace

// Only the step moves. The element's offset and sequence stay, so check_table still finds the
// offset that belongs to that place.
void copy_step(unsigned char *to, const unsigned char *from) {
  if (to == from) return;
  for (const int at : kStepBytes) to[at] = from[at];
  std::memcpy(to + TBL_STATEMENT_AT, from + TBL_STATEMENT_AT, TBL_STATEMENT_BYTES);
}

void swap_steps(unsigned char *a, unsigned char *b) {
  // swap_ranges may not be given overlapping ranges, so an element paired with itself stops here.
  if (a == b) return;
  for (const int at : kStepBytes) std::swap(a[at], b[at]);
  std::swap_ranges(a + TBL_STATEMENT_AT, a + TBL_STATEMENT_AT + TBL_STATEMENT_BYTES, b + TBL_STATEMENT_AT);
}

}  // namespace kv::table
