// The record of a form: one scan of the form, rows 0..23 and positions 0..79
// of each row (position 79 is column 0 of the next row, visited twice), up
// to the cell whose data byte is the End-of-data marker. Each visit of a
// field cell, or of a "," right after an AlpName/AlpNameKy cell, is one byte
// of the record.
#pragma once

#include <array>
#include <cstddef>

namespace kv::data {

struct RecordMap {
  static constexpr int kMaxVisits = 24 * 80;
  std::array<short, kMaxVisits> cell{};  // cell index of each visit
  std::array<bool, kMaxVisits> comma{};  // the visit is the comma of a name field
  int visits = 0;                        // D
  bool ended = false;                    // the End-of-data cell was met
  unsigned rec_size() const { return static_cast<unsigned>(visits) + 2; }
};

// The map of the form in wbuf/wdbuf.
void map_record(RecordMap &map);
// The same, kept from the last call while the type bytes it depends on and
// the place of the End-of-data marker stay as they were (a record read after
// another of the same form scans nothing).
const RecordMap &form_record_map();

// The record bytes of the form's data (rec_size bytes: D data bytes, then
// `tail` at byte D and 0 at byte D + 1).
void record_image(const RecordMap &map, unsigned char *out, unsigned char tail);

// The record of an empty form: blanks in every data byte ("," in the comma
// of a name field), 0 at bytes D and D + 1.
void blank_image(const RecordMap &map, unsigned char *out);

// Puts the first `got` bytes of a record into the form's data bytes.
void load_record(const RecordMap &map, const unsigned char *bytes, std::size_t got);

}  // namespace kv::data
