// Reading forms, set files and data files without the screen, for kvtool and
// the benchmarks, and the record transfers the programs make themselves.
// C++ only; the programs otherwise use the C interface of forms.h and
// records.h.
#pragma once

#include <os2.h>

#include "kv/transfer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::forms {

// form_rd without drawing or cursor: the form at FPT of fmname into the cell
// buffers; form_rd's codes.
int load_form_quietly();

// An empty form file (32640 bytes, 17 slots of 1920): in slots 1 to 16 the
// form number ("1 " to "16"), a blank, TABs from byte 3 on and blanks for the
// rest; slot 17 starts with four zero bytes. The TABs run over 2 + the length
// of the file's name + 1 bytes, and always over bytes 3 to 15, the cells that
// tell a form without files, but never past the row's last cell.
std::string empty_form_file_image(std::string_view form_file_name);
// Whether a file of `size` bytes that begins with `start` can be a form file:
// no longer than 17 slots, and its first form carries its own number, 1, in
// cells (0, 0) and (0, 1) ("1 ", "01" or " 1"), as every form file written
// here does. A table file, a data file or a text file is refused.
bool looks_like_form_file(std::string_view start, unsigned long long size);
// Writes that image into the open form file from offset 0, slot by slot
// under the lock of the whole file: 0, KV_NEW_SEEK_FAILED, KV_NEW_LOCK_FAILED
// (lock or unlock) or KV_NEW_WRITE_FAILED.
int write_empty_form_file(HFILE file, std::string_view form_file_name);

}  // namespace kv::forms

namespace kv::records {

// A field of the form in wbuf, in grid order.
struct Field {
  std::string label;   // the label text before it on its row ("Name"), or "F<n>"
  int start = 0;       // first cell
  int cells = 0;       // cells it covers (money: through the Cent cells; date: 8)
  unsigned char code;  // the code of its first cell
  bool key = false;
};

std::vector<Field> fields();
// The field's data as the form holds it in wdbuf: money as "dollars.cents"
// and dates as MM/DD/YY, both as typed; other fields without their
// surrounding blanks.
std::string value(const Field &field);
// The key text do_Add builds for a key field.
std::string key_text(const Field &field);
// Whether do_Add refuses the key field as empty (MISSING_KEY).
bool key_missing(const Field &field);
// Both with one build of the key: its text, or nothing when it is missing.
std::optional<std::string> filled_key(const Field &field);

// Row 0's set file path of the form in wbuf ("" when none), its own and its
// referential form number (-1 when not digits).
std::string set_file();
int own_number();
int reference_number();

// After do_Create returned 8888: the key field (0 for the first, in grid
// order) whose index file is to be named next.
int naming_key_index();

// The names listed in a set file: 0 or a negative code.
int set_file_names(const std::string &path, std::vector<std::string> &names);

// The file do_Open last refused with one of the OPEN_ codes of records.h.
std::string open_problem_file();
// What such a refusal means, with the file's name ("" for other codes).
std::string open_problem_text(int code);

// The data file header's fields (see korvane/records.h for the layout).
struct DataHeader {
  unsigned char dbf_type = 3;
  unsigned long num_recs = 0;
  unsigned long hdr_size = 32;
  unsigned long rec_size = 0;
};
// 0, or a negative code for a header that cannot be read or is damaged.
int read_header(HFILE handle, DataHeader &header);
// The record size the form in the buffers gives (D + 2).
unsigned long form_record_size();
// Reads record recno into the form's data bytes: 0 or a negative code.
int read_record(HFILE handle, const DataHeader &header, unsigned long recno);

// The record transfers, each under the lock of the record's rec_size bytes
// at hdr_size + recno * rec_size (see kv/transfer.h for the failed
// steps). A read of a record beyond the end of the file comes short
// (result.got); `bytes` holds rec_size bytes.
TransferResult read_record_bytes(HFILE handle, const DataHeader &header, unsigned long recno,
                                 std::vector<unsigned char> &bytes);
// Writes the first n bytes of record recno (n at most rec_size).
TransferResult write_record_bytes(HFILE handle, const DataHeader &header, unsigned long recno,
                                  const unsigned char *bytes, ULONG n);
// Rewrites dbf_type, the reserved bytes, num_recs and hdr_size under the lock
// of header bytes 0..15: 0, -1 (position), -8 (lock), -3 (write), -9 (unlock).
int write_header_start(HFILE handle, const DataHeader &header);

// A change of the data file made by hand, outside a record operation (the
// repair mode's record writes): holds the record-number lock exclusively, so
// that no record operation is under way meanwhile, and sends readers that
// read without a lock to the locked way until it ends.
class HandChange {
 public:
  HandChange() = default;
  ~HandChange();
  HandChange(const HandChange &) = delete;
  HandChange &operator=(const HandChange &) = delete;
  // 0, -8 (the lock was not granted in time), or the code of a rollback of
  // an operation left half done that failed.
  int begin(HFILE handle);
  // Ends the change (before the handle is closed); 0 or -9.
  int end();

 private:
  HFILE handle_ = 0;
};

}  // namespace kv::records
