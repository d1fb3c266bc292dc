// Reading forms, set files and data files without the screen, for kvtool and
// the benchmarks. C++ only; the programs use the C interface of forms.h and
// records.h.
#ifndef KORVANE_FORM_TOOLS_H
#define KORVANE_FORM_TOOLS_H

#include <os2.h>

#include <string>
#include <vector>

namespace kv::forms {

// form_rd without drawing or cursor: the form at FPT of fmname into the cell
// buffers; form_rd's codes.
int load_form_quietly();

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

struct DataHeader {
  unsigned long num_recs = 0;
  unsigned long hdr_size = 0;
  unsigned long rec_size = 0;
};
// 0, or a negative code for a header that cannot be read or is damaged.
int read_header(HFILE handle, DataHeader &header);
// The record size the form in the buffers gives (D + 2).
unsigned long form_record_size();
// Reads record recno into the form's data bytes: 0 or a negative code.
int read_record(HFILE handle, const DataHeader &header, unsigned long recno);

}  // namespace kv::records

#endif
