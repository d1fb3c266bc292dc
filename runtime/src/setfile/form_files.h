// What the form in wbuf says about its files, and the set file that lists
// them. Row 0 of a form holds, from column 3, the NUL-terminated path of its
// set file (cells 3..15 all code 9: no files yet); the data file's name is
// that path ending in "DBF".
//
// Set file: the index file names, one per key field in grid order, then the
// data file name, each with its NUL, then the byte 0x15. A set file made for
// a form whose indexes are still being named holds 1920 blanks.
// Format: docs/formats.md#set-file.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/cells.h"
#include "korvane/forms.h"
#include "korvane/records.h"

namespace kv::setfile {

// The form's set file path; empty when the form has none or row 0 holds no
// NUL after it.
std::string form_path();
bool form_has_no_files();
// The two-digit numbers of the form in wbuf: its own (cells 0 and 1) and
// its referential form number (REFERENCE_CELL and the next), read as atoi reads
// them, a blank counting as "0"; -1 when neither cell holds a digit.
int own_number();
int reference_number();

struct KeyField {
  int start;           // first cell
  int width;           // cells of the key text
  unsigned char code;  // 25..31
};
struct KeyFields {
  std::array<KeyField, KEY_FIELDS_MAX> field{};
  int count = 0;
  bool too_many = false;  // more than 20 key fields
  bool too_wide = false;  // a key text longer than 77 characters
};

// The key fields of the form in grid order, a name key through its commas;
// `to_end` stops the scan at the End-of-data marker.
KeyFields key_fields(bool to_end);

// The key text of a key field as the index routines take it: its
// characters, then NUL bytes up to the size of indexKey. `width` counts the
// characters before the first NUL (the key width the routines work with).
struct KeyText {
  std::array<char, KV_MAX_KEY_WIDTH + 1> text{};
  std::size_t width = 0;
  // The routines take the text as unsigned char *; they do not change it.
  unsigned char *bytes() { return reinterpret_cast<unsigned char *>(text.data()); }
  std::string_view view() const { return {text.data(), width}; }
};
// The key texts of a form's key fields, slot k for key field k.
using KeyTexts = std::array<KeyText, KEY_FIELDS_MAX>;

// The key text of a field: the data bytes of its cells, "," for the comma
// cells of a name key, at most 77 of them.
KeyText build_key(const KeyField &field);
// Whether the key text of a field of the given code is empty: a
// right-aligned key (AlpKy (R), NumKy (R)) when it holds nothing but blanks
// and ","s, since its aligned data starts with blanks; any other key when
// its first character is a blank or ",".
bool key_is_empty(const KeyText &key, unsigned char code);
// Copies the key into indexKey, the key text of the library's C interface.
void put_index_key(const KeyText &key);

// The key texts of a record operation, each built once from its field. The
// one the operation stopped at (a key left empty, a duplicate, a lock that
// was not granted), or the last one it used, is left in indexKey when the
// operation ends, as the record routines' C interface leaves it.
struct RecordKeys {
  KeyTexts text;
  int left = -1;  // the key field whose text goes to indexKey; -1: none
  RecordKeys() = default;
  RecordKeys(const RecordKeys &) = delete;
  RecordKeys &operator=(const RecordKeys &) = delete;
  ~RecordKeys() {
    if (left >= 0) put_index_key(text[static_cast<std::size_t>(left)]);
  }
  KeyText &operator[](int k) { return text[static_cast<std::size_t>(k)]; }
};

// read_set_file: the set file does not exist or cannot be opened.
inline constexpr int kNoSetFile = KV_NO_SET_FILE;
// The names of a set file: 0, kNoSetFile, -1 (position), -8, -9, -2 (read
// failed or damaged). A
// placeholder of blanks has no names. With `locked`, the read holds
// lock(0, 1920).
int read_set_file(const std::string &path, std::vector<std::string> &names, bool locked);
// Puts the names into keyList of the current form: false when more than 21.
bool store_names(const std::vector<std::string> &names);
// The number of names last stored into keyList by store_names.
int names_stored();

// The current form's DRec and dfile, null when cur_form is not 0..16.
struct DRec *current_drec();
struct dfile *current_dhdr();

// Closes the index handles of RDBMS (the data file stays as it is).
void close_indexes();

}  // namespace kv::setfile
