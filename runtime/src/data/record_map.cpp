/*
 * Translates between the form's cells and the bytes of a record. One scan lists the cells in
 * record order, and saving, blanking and loading all walk that list, so byte k belongs to the same
 * cell in each. The list is kept between calls and rebuilt when the form's layout changes.
 */
#include "data/record_map.h"
#include "data/data_state.h"

#include "korvane/cells.h"
#include "korvane/screen.h"

#include <cstring>

namespace kv::data {

namespace {

bool name_code(unsigned char t) { return t == FLD_ALPNAME || t == FLD_ALPNAMEKY; }

}  // namespace

void map_record(RecordMap &map) {
  map.visits = 0;
  map.ended = false;
  const int cells = max_row * max_col;
  for (int r = 0; r < max_row; ++r) {
    // The bound is inclusive, so position max_col of row 0 is the same cell as position 0 of row
    // 1; a field cell there takes two record bytes.
    for (int p = 0; p <= max_col; ++p) {
      const int i = r * max_col + p;
      if (i >= cells) return;
      if (static_cast<unsigned char>(wdbuf[i]) == END_OF_DATA) {
        map.ended = true;
        return;
      }
      const unsigned char t = static_cast<unsigned char>(wbuf[i]);
      // Testing i > 0 first keeps the look at the preceding cell inside wbuf.
      const bool comma = t == ',' && i > 0 && name_code(static_cast<unsigned char>(wbuf[i - 1]));
      if (!is_field_code(t) && !comma) continue;
      map.cell[static_cast<std::size_t>(map.visits)] = static_cast<short>(i);
      map.comma[static_cast<std::size_t>(map.visits)] = comma;
      ++map.visits;
    }
  }
}

// The reference is to shared state: a later call for another layout overwrites the map behind it.
const RecordMap &form_record_map() {
  KeptRecordMap &kept = g_data.record_map;
  // The scan ends at the first End-of-data byte; the map depends on the
  // type bytes up to it and on where it stands.
  const int cells = max_row * max_col;
  const void *marker = std::memchr(wdbuf, END_OF_DATA, static_cast<std::size_t>(cells));
  const int end = marker != nullptr ? static_cast<int>(static_cast<const char *>(marker) - wdbuf) : cells;
  const auto compared = static_cast<std::size_t>(end < cells ? end + 1 : cells);
  // A kept end of -1 matches no real position, so the first call scans.
  if (end != kept.end || std::memcmp(kept.types.data(), wbuf, compared) != 0) {
    map_record(kept.map);
    std::memcpy(kept.types.data(), wbuf, compared);
    kept.end = end;
  }
  return kept.map;
}

void record_image(const RecordMap &map, unsigned char *out, unsigned char tail) {
  for (int k = 0; k < map.visits; ++k) {
    const auto at = static_cast<std::size_t>(k);
    out[at] = map.comma[at] ? ',' : static_cast<unsigned char>(wdbuf[map.cell[at]]);
  }
  // Two bytes follow the data, so out must hold map.visits + 2 bytes.
  out[map.visits] = tail;
  out[map.visits + 1] = 0;
}

void blank_image(const RecordMap &map, unsigned char *out) {
  for (int k = 0; k < map.visits; ++k) out[k] = map.comma[static_cast<std::size_t>(k)] ? ',' : ' ';
  out[map.visits] = 0;
  out[map.visits + 1] = 0;
}

// With fewer bytes than visits, the remaining cells keep their contents; for a cell visited twice
// the later byte wins.
void load_record(const RecordMap &map, const unsigned char *bytes, std::size_t got) {
  for (int k = 0; k < map.visits && static_cast<std::size_t>(k) < got; ++k)
    wdbuf[map.cell[static_cast<std::size_t>(k)]] = static_cast<char>(bytes[k]);
}

}  // namespace kv::data
