/*
 * Scans the form layout in wbuf for runs of field codes, takes what was entered from wdbuf, and
 * moves whole records between a data file and the form. A Field from fields() is only a start, a
 * length and a code, so the value and key functions need the layout it was found in. The record
 * functions take no record-number lock themselves; HandChange holds that lock from begin() to
 * end() around a change made outside a journaled insertion or deletion.
 */
#include "kv/form_tools.h"

#include <vector>

#include "data/data_header.h"
#include "files/file_io.h"
#include "data/record_map.h"
#include "records/record_ops.h"
#include "korvane/status.h"
#include "kv/journal.h"
#include "setfile/form_files.h"
#include "shared_state/shared_state.h"

namespace kv::records {

namespace {

// A code left out here begins no field: fields() passes such a cell by unless a field begun before
// it takes it in.
bool starts_field(unsigned char t) {
  return t == 11 || t == 12 || t == 13 || t == 14 || t == 16 || t == 17 || t == 19 || t == 20 || t == 22 ||
         (t >= 25 && t <= 31);
}

std::string trim(const std::string &s) {
  const auto first = s.find_first_not_of(' ');
  // Without this, substr would throw for a text that is empty or all blanks.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The label characters before cell `start` on its row, back to a field or a
// gap of two blanks.
std::string label_before(int start) {
  // Bounds both scans to the field's own row: with max_col 80, start 165 gives 160.
  const int row_start = start - start % max_col;
  int end = start;
  while (end > row_start && !is_field_code(static_cast<unsigned char>(wbuf[end - 1])) &&
         (wbuf[end - 1] == ' ' || wbuf[end - 1] == '\0' || wbuf[end - 1] == CELL_BLANK_LABEL))
    --end;
  int begin = end;
  while (begin > row_start) {
    const unsigned char t = static_cast<unsigned char>(wbuf[begin - 1]);
    if (is_field_code(t) || t == '\0' || t == CELL_BLANK_LABEL) break;
    // Single blanks stay inside a label, two end it: "Name  City:" before a field gives "City".
    if (t == ' ' && begin - 2 >= row_start && wbuf[begin - 2] == ' ') break;
    --begin;
  }
  std::string text = trim(std::string(wbuf + begin, wbuf + end));
  while (!text.empty() && (text.back() == ':' || text.back() == '.')) text.pop_back();
  // Trimmed again because dropping the colon of "Name :" leaves a blank at the end.
  return trim(text);
}

}  // namespace

std::vector<Field> fields() {
  std::vector<Field> out;
  const int cells = max_row * max_col;
  for (int i = 0; i < cells;) {
    const unsigned char t = static_cast<unsigned char>(wbuf[i]);
    if (!starts_field(t)) {
      ++i;
      continue;
    }
    Field f;
    f.start = i;
    f.code = t;
    f.key = is_key_code(t);
    int end = i;
    const bool name = t == FLD_ALPNAME || t == FLD_ALPNAMEKY;
    while (end < cells && (static_cast<unsigned char>(wbuf[end]) == t || (name && wbuf[end] == ','))) ++end;
    // The point and the cents join the amount: five dollar cells, a point and two cent cells make
    // one field of eight.
    if (t == FLD_DOLLAR && end < cells && wbuf[end] == '.') {
      end += 1;
      while (end < cells && static_cast<unsigned char>(wbuf[end]) == FLD_CENT) ++end;
    }
    // The length is fixed at eight cells, cut at the form's end, so codes within them start no
    // further field.
    if (t == FLD_MONTH) end = i + 8 < cells ? i + 8 : cells;
    f.cells = end - i;
    f.label = label_before(i);
    // The number counts labelled fields too: an unlabelled third field becomes F3.
    if (f.label.empty()) {
      f.label = std::to_string(out.size() + 1);
      f.label.insert(f.label.begin(), 'F');
    }
    out.push_back(f);
    i = end;
  }
  return out;
}

std::string value(const Field &f) {
  std::string text;
  for (int k = 0; k < f.cells; ++k) {
    const int i = f.start + k;
    const unsigned char t = static_cast<unsigned char>(wbuf[i]);
    text.push_back(is_field_code(t) ? wdbuf[i] : static_cast<char>(t));  // separators as laid out
  }
  // These two keep their blanks, so each character stays at its cell's offset in the field.
  if (f.code == FLD_DOLLAR || f.code == FLD_MONTH) return text;
  return trim(text);
}

std::string key_text(const Field &f) {
  return std::string(setfile::build_key(setfile::KeyField{f.start, f.cells, f.code}).view());
}

bool key_missing(const Field &f) {
  return setfile::key_is_empty(setfile::build_key(setfile::KeyField{f.start, f.cells, f.code}), f.code);
}

// Builds the key once, where key_missing followed by key_text would build it twice.
std::optional<std::string> filled_key(const Field &f) {
  const setfile::KeyText key = setfile::build_key(setfile::KeyField{f.start, f.cells, f.code});
  if (setfile::key_is_empty(key, f.code)) return std::nullopt;
  return std::string(key.view());
}

std::string set_file() { return setfile::form_path(); }
int own_number() { return setfile::own_number(); }
int reference_number() { return setfile::reference_number(); }

int set_file_names(const std::string &path, std::vector<std::string> &names) {
  const int rc = setfile::read_set_file(path, names, true);
  return rc == setfile::kNoSetFile ? KV_OPEN_FAILED : rc;
}

int read_header(HFILE handle, DataHeader &header) { return data::read_data_header(handle, header); }

unsigned long form_record_size() {
  data::RecordMap map;
  data::map_record(map);
  return map.rec_size();
}

int read_record(HFILE handle, const DataHeader &h, unsigned long recno) {
  std::vector<unsigned char> bytes;
  const TransferResult r = read_record_bytes(handle, h, recno, bytes);
  if (const int rc = transfer_code(r, kReadCodes); rc != 0) return rc;
  // A short record is refused before load_record, so the form keeps what it showed.
  if (r.got != h.rec_size) return KV_READ_FAILED;
  data::RecordMap map;
  data::map_record(map);
  data::load_record(map, bytes.data(), r.got);
  return 0;
}

TransferResult read_record_bytes(HFILE handle, const DataHeader &h, unsigned long recno,
                                 std::vector<unsigned char> &bytes) {
  // Bytes that a short read doesn't reach stay zero.
  bytes.assign(h.rec_size, 0);
  return locked_read(data::record_range(handle, h, recno), bytes.data(), h.rec_size);
}

TransferResult write_record_bytes(HFILE handle, const DataHeader &h, unsigned long recno, const unsigned char *bytes,
                                  ULONG n) {
  // The cap keeps a longer buffer from running into the next record.
  return locked_write(data::record_range(handle, h, recno), bytes, n < h.rec_size ? n : h.rec_size);
}

// The result is lost here; a caller that must know of a failed unlock calls end() itself.
HandChange::~HandChange() { end(); }

int HandChange::begin(HFILE handle) {
  end();
  const int rc = kv::journal::settle(
      handle, [&] { return lock(handle, RECNO_LOCK_OFFSET, RECNO_LOCK_BYTES) == NO_ERROR ? 0 : KV_LOCK_FAILED; },
      [&] { unlock(handle, RECNO_LOCK_OFFSET, RECNO_LOCK_BYTES); });
  if (rc != 0) return rc;
  // Set only once the lock is held, so after a failed begin() the destructor has nothing to
  // unlock.
  handle_ = handle;
  kv::shared::changing(handle);
  return 0;
}

int HandChange::end() {
  if (handle_ == 0) return 0;
  // Comes before the unlock, so that it can't fall into a change another program begins once the
  // lock is free.
  kv::shared::changed(handle_);
  const int rc = unlock(handle_, RECNO_LOCK_OFFSET, RECNO_LOCK_BYTES) == NO_ERROR ? 0 : KV_UNLOCK_FAILED;
  // Cleared even when the unlock failed: a second end() does nothing and returns 0.
  handle_ = 0;
  return rc;
}

}  // namespace kv::records
