// What data entry reads off the form in the buffers: its numbers, its key
// fields, the names of its files; and reading another form of the file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "entry/entry.h"
#include "korvane/cells.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "app_state.h"

namespace korvane::entry {
namespace {

std::string name_of(const unsigned char *text, std::size_t size) {
  const char *s = reinterpret_cast<const char *>(text);
  return std::string(s, strnlen(s, size));
}

}  // namespace

RelatedSearch &related() { return g_app.related; }

int &return_form() { return g_app.return_form; }

bool read_form(HWND hwnd, int form) {
  if (form < 0 || form >= MXFILS) {
    disk_error(hwnd, "form_rd() : ", KV_FORM_OPEN_FAILED, false);
    return false;
  }
  FPT = form * FORM_BYTES;
  const int rc = form_rd(hwnd);
  if (rc != 0) {
    disk_error(hwnd, "form_rd() : ", rc, false);
    return false;
  }
  return true;
}

std::string data_file_name() {
  if (cur_form < 0 || cur_form >= MXFILS) return {};
  const std::string set(set_name, strnlen(set_name, sizeof set_name));
  if (set.size() < 3) return set;
  return set.substr(0, set.size() - 3) + "DBF";
}

void close_data_file() {
  if (cur_form < 0 || cur_form >= MXFILS) return;
  DRec &rec = CurDat[cur_form];
  if (rec.File != 0) DosClose(rec.File);
  rec.File = rec.locked = 0;
}

std::string index_file_name(int slot) {
  if (cur_form < 0 || cur_form >= MXFILS || slot < 0 || slot >= _NFILE) return {};
  return name_of(CurDat[cur_form].keyList[slot], max_col);
}

// One scan of the form (rows 0..23, positions 0..79 of each row, position
// 79 being column 0 of the next row) gives the cells whose data bytes make
// the record, in record order.
std::vector<int> record_cells() {
  if (wbuf == nullptr || wdbuf == nullptr) return {};
  std::vector<int> cells;
  for (int row = 0; row < max_row; ++row)
    for (int pos = 0; pos < max_col + 1; ++pos) {
      const int cell = row * max_col + pos;
      if (cell >= KV_CELLS) return cells;
      if (wdbuf[cell] == END_OF_DATA) return cells;
      const auto code = static_cast<unsigned char>(wbuf[cell]);
      const bool comma = code == ',' && cell > 0 && (wbuf[cell - 1] == FLD_ALPNAME || wbuf[cell - 1] == FLD_ALPNAMEKY);
      if (is_field_code(code) || comma) cells.push_back(cell);
    }
  return cells;
}

int key_field_count() {
  if (wbuf == nullptr || wdbuf == nullptr) return 0;
  int fields = 0;
  for (int cell = 0; cell < KV_CELLS && wdbuf[cell] != END_OF_DATA; ++cell) {
    const auto code = static_cast<unsigned char>(wbuf[cell]);
    if (!is_key_code(code)) continue;
    ++fields;
    while (cell + 1 < KV_CELLS && wdbuf[cell + 1] != END_OF_DATA &&
           (static_cast<unsigned char>(wbuf[cell + 1]) == code || (code == FLD_ALPNAMEKY && wbuf[cell + 1] == ',')))
      ++cell;
  }
  return fields;
}

KeyScan collect_key(int &slot) {
  std::memset(indexKey, 0, sizeof indexKey);
  if (wbuf == nullptr || wdbuf == nullptr) return KeyScan::no_key_fields;
  int fields = 0;
  for (int cell = 0; cell < KV_CELLS && fields < _NFILE; ++cell) {
    if (wdbuf[cell] == END_OF_DATA) break;
    const auto code = static_cast<unsigned char>(wbuf[cell]);
    if (!is_key_code(code)) continue;
    const int n = fields++;
    RDBMS[n].sign = code;
    std::memset(indexKey, 0, sizeof indexKey);
    std::size_t length = 0;
    int at = cell;
    for (; at < KV_CELLS && wdbuf[at] != END_OF_DATA; ++at) {
      const auto here = static_cast<unsigned char>(wbuf[at]);
      const bool comma = code == FLD_ALPNAMEKY && here == ',';
      if (here != code && !comma) break;
      // A key longer than the key text holds is cut (the form check refuses
      // such fields when the form is built).
      if (length < KV_MAX_KEY_WIDTH) indexKey[length++] = comma ? ',' : wdbuf[at];
    }
    cell = at - 1;
    if (!key_text_empty(code, std::string_view(indexKey, length))) {
      const std::string key = aligned_key(code, std::string_view(indexKey, length));
      std::memset(indexKey, 0, sizeof indexKey);
      std::memcpy(indexKey, key.data(), std::min(key.size(), length));
      slot = n;
      return KeyScan::found;
    }
  }
  std::memset(indexKey, 0, sizeof indexKey);
  return fields == 0 ? KeyScan::no_key_fields : KeyScan::none_filled;
}

}  // namespace korvane::entry
