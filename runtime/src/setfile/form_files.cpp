/*
 * Turns the form held in wbuf and wdbuf into what the open and record code needs: its set file
 * path, its form numbers, and its key fields with their key texts. A key scan yields cell ranges,
 * and each range is then cut into a NUL-padded text that can be tested for emptiness or put into
 * indexKey. Names parsed from a set file go into keyList of the form that cur_form selects, and
 * their count stays in g_setfile for later calls.
 */
#include "setfile/form_files.h"

#include <cstdlib>
#include <cstring>

#include "files/file_io.h"
#include "korvane/status.h"
#include "korvane/cells.h"
#include "kv/transfer.h"
#include "process_state.h"
#include "setfile/setfile_state.h"

namespace kv::setfile {

namespace {

constexpr int kNameFirst = 3;
constexpr int kNameCellsChecked = 13;  // cells 3..15
constexpr int &stored_names = g_setfile.stored_names;

constexpr int kNoDigits = -1;

int two_digits(int at) {
  const char a = wbuf[at], b = wbuf[at + 1];
  const bool da = a >= '0' && a <= '9', db = b >= '0' && b <= '9';
  if (!da && !db) return kNoDigits;
  // A blank second cell ends the text instead of counting as 0, so "7 " gives 7, not 70, while "
  // 7" becomes "07" and also gives 7.
  char text[3] = {a == ' ' ? '0' : a, b == ' ' ? '\0' : b, '\0'};
  return std::atoi(text);
}

}  // namespace

std::string form_path() {
  if (wbuf == nullptr) return {};
  return kv::files::name_in(wbuf + kNameFirst, static_cast<std::size_t>(max_col - kNameFirst));
}

bool form_has_no_files() {
  for (int c = kNameFirst; c < kNameFirst + kNameCellsChecked; ++c)
    if (wbuf[c] != CELL_BLANK_LABEL) return false;
  return true;
}

int own_number() { return two_digits(FORM_NUMBER_CELL); }
int reference_number() { return two_digits(REFERENCE_CELL); }

KeyFields key_fields(bool to_end) {
  KeyFields keys;
  const int cells = max_row * max_col;
  for (int i = 0; i < cells;) {
    if (to_end && static_cast<unsigned char>(wdbuf[i]) == END_OF_DATA) break;
    const unsigned char t = static_cast<unsigned char>(wbuf[i]);
    if (!is_key_code(t)) {
      ++i;
      continue;
    }
    int end = i;
    // A field is an unbroken run of one code over the linear cell index, so it may pass a row end,
    // and two touching fields of the same code count as one.
    while (end < cells && static_cast<unsigned char>(wdbuf[end]) != END_OF_DATA &&
           (static_cast<unsigned char>(wbuf[end]) == t || (t == FLD_ALPNAMEKY && wbuf[end] == ',')))
      ++end;
    if (keys.count == KEY_FIELDS_MAX) {
      keys.too_many = true;
      break;
    }
    // The field is still recorded at its full width; build_key cuts the text, so a caller that
    // must refuse such a form has to test the flag.
    if (end - i > KEY_CELLS_MAX) keys.too_wide = true;
    keys.field[static_cast<std::size_t>(keys.count++)] = {i, end - i, t};
    i = end;
  }
  return keys;
}

KeyText build_key(const KeyField &field) {
  KeyText key;
  const int width = field.width < KEY_CELLS_MAX ? field.width : KEY_CELLS_MAX;
  for (int k = 0; k < width; ++k) {
    const int i = field.start + k;
    // The comma of a name key stands in the form's label cells, not in the data, hence the choice
    // of buffer.
    key.text[static_cast<std::size_t>(k)] = wbuf[i] == ',' && field.code == FLD_ALPNAMEKY ? ',' : wdbuf[i];
  }
  key.width = strnlen(key.text.data(), key.text.size());
  return key;
}

bool key_is_empty(const KeyText &key, unsigned char code) {
  const auto blank = [](char c) { return c == ' ' || c == ','; };
  const std::string_view text = key.view();
  if (code != FLD_ALPKY_R && code != FLD_NUMKY_R) return text.empty() || blank(text.front());
  for (const char c : text)
    if (!blank(c)) return false;
  return true;
}

void put_index_key(const KeyText &key) {
  static_assert(sizeof indexKey == sizeof key.text);
  // The whole array is copied, padding included, so nothing of a longer earlier key stays behind
  // the new one.
  std::memcpy(indexKey, key.text.data(), sizeof indexKey);
}

int read_set_file(const std::string &path, std::vector<std::string> &names, bool locked) {
  kv::files::File file;
  if (kv::files::open_existing_on_drive(path, file.out()) != NO_ERROR) return kNoSetFile;
  std::array<unsigned char, FORM_BYTES> bytes{};
  // Unlocked, the range locks nothing and the transfer is position, read,
  // position.
  const kv::TransferResult r =
      kv::locked_read(kv::range_of(file.get(), 0, locked ? FORM_BYTES : 0), bytes.data(), FORM_BYTES);
  if (const int rc = kv::transfer_code(r, kv::kReadCodes); rc != 0) return rc;
  const ULONG got = r.got;

  // A failed open or read leaves the caller's list untouched; from here on a damaged file can
  // leave part of its names in it.
  names.clear();
  std::string name;
  bool ended = false;
  for (ULONG i = 0; i < got && !ended; ++i) {
    const unsigned char b = bytes[i];
    // Tested before the limits below, so that the end marker is still recognised after TREEPLUS
    // names.
    if (b == END_OF_DATA && name.empty()) {
      ended = true;
    } else if (b == '\0') {
      names.push_back(name);
      // With max_col 80 a name may have 79 characters; in a blank placeholder the 80th blank lands
      // here, and the whole block is then checked.
      name.clear();
    } else if (name.size() + 1 >= static_cast<std::size_t>(max_col) || names.size() >= TREEPLUS) {
      bool blanks = true;
      for (ULONG j = 0; j < got; ++j) blanks = blanks && bytes[j] == ' ';
      if (!blanks) return KV_READ_FAILED;
      names.clear();
      return 0;  // the placeholder of a form whose files are being made
    } else {
      name.push_back(static_cast<char>(b));
    }
  }
  // Without the marker, just an empty or blank read passes, as a set file with no names.
  if (!ended && !(names.empty() && name.find_first_not_of(' ') == std::string::npos)) return KV_READ_FAILED;
  return 0;
}

bool store_names(const std::vector<std::string> &names) {
  struct DRec *rec = current_drec();
  if (rec == nullptr || names.size() > TREEPLUS) return false;
  for (std::size_t k = 0; k < names.size(); ++k)
    if (!kv::files::put_name(rec->keyList[k], names[k])) return false;
  // Set after every copy has succeeded, since do_Open derives its number of indexes from this
  // count.
  stored_names = static_cast<int>(names.size());
  return true;
}

int names_stored() { return stored_names; }

struct DRec *current_drec() {
  return cur_form >= 0 && cur_form < MXFILS ? &CurDat[cur_form] : nullptr;
}
struct dfile *current_dhdr() {
  return cur_form >= 0 && cur_form < MXFILS ? &CurDHdr[cur_form] : nullptr;
}

void close_indexes() {
  for (auto &cursor : RDBMS) {
    if (cursor.Handle != 0) DosClose(cursor.Handle);
    // Zero means not open, so a repeated call does not close the same handle twice.
    cursor.Handle = 0;
  }
}

}  // namespace kv::setfile

kv::setfile::SetFileState kv::setfile::g_setfile;

void kv::reset::setfile() { kv::setfile::g_setfile = kv::setfile::SetFileState{}; }
