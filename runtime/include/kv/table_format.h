// The fields of the table file's header and elements for C++ callers (the
// layout is drawn in korvane/table.h): the one reader and writer of them.
// Format: docs/formats.md#table-file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvane/table.h"

namespace kv::table {

struct Header {
  std::int32_t count = 0;         // N, the elements tbl_alloc wrote
  std::int32_t highest = 0;       // the highest step number
  std::int32_t element_size = 0;  // 124
  std::int32_t next_offset = 0;   // where the next element would go
};
Header read_header(const unsigned char *header);
void write_header(unsigned char *header, const Header &fields);

// Why a header cannot be loaded ("" when it can): a count below 1 or above
// TBL_MAX_ELEMENTS, an element size other than 124.
std::string header_fault(const Header &fields);

// "A1": column name and decimal row; empty for a column outside 1..327.
std::string cell_name(int column, long row);

// The fields tbl_alloc writes into an element.
struct Fresh {
  std::uint32_t groups = 0;
  std::uint32_t per_group = 0;
  std::uint32_t offset = 0;    // the element's own file offset
  std::uint32_t sequence = 0;  // sequence number
  std::string name;            // cell name, shorter than the payload
};
void write_fresh(unsigned char *element, const Fresh &fresh);
// The same fields read back (name: the payload up to its NUL, at most 87
// characters).
Fresh read_fresh(const unsigned char *element);
// File offset of element k (1-based).
constexpr std::uint32_t element_offset(long k) {
  return static_cast<std::uint32_t>(TBL_HEADER_BYTES + (k - 1) * TBL_ELEMENT_BYTES);
}

// The step record of an element.
struct Step {
  int form = 0;  // the low bytes of the three words
  int row = 0;
  int col = 0;
  std::string statement;  // at most 11 characters, up to the first NUL
};
Step read_step(const unsigned char *element);
// Writes the low bytes of form, row and column (the bytes after each stay)
// and the statement NUL-padded to 11 bytes (cut to 11).
void write_step(unsigned char *element, const Step &step);
// Copies the step record (the form, row and column bytes and the 11 bytes
// of the statement) of one element into another; the other fields stay.
void copy_step(unsigned char *to, const unsigned char *from);
void swap_steps(unsigned char *a, unsigned char *b);
// The statement text alone: at most 11 bytes, up to the first NUL.
std::string statement_of(const unsigned char *element);

// The faults `kvtool table check` reports for a table file's bytes, one
// text per fault; none for a sound table.
std::vector<std::string> check_table(const std::string &file_bytes);

}  // namespace kv::table
