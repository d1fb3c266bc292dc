// do_Open: takes the current form's files into use. The set file names the
// index files (opened and their headers read into Korvane) and the data
// file (opened and its header read into CurDHdr).
#include <cctype>
#include <cstring>
#include <vector>

#include "data/data_header.h"
#include "files/file_io.h"
#include "data/record_map.h"
#include "kv/form_tools.h"
#include "kv/journal.h"
#include "forms/paint.h"
#include "korvane/forms.h"
#include "setfile/form_files.h"
#include "setfile/setfile_state.h"

namespace {

using namespace kv::setfile;
using kv::forms::Ink;
using kv::forms::paint_cell;
using kv::forms::paint_text;

constexpr std::string &g_problem_file = g_setfile.problem_file;

int fail(int code) {
  std::strncpy(errfunc, "do_Open() :", ERRFUNC_SIZE - 1);
  return errcde = code;
}

int refuse(int code, const std::string &file) {
  g_problem_file = file;
  return fail(code);
}

bool same_name(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Files that do not belong together are refused before anything reads or
// writes them: one index named twice (both slots would write one tree), an
// index of another key width (keys of two widths in one tree), records of
// another size than the form's (pieces of other fields shown as data), a
// data file whose size and header disagree (records written over).
int check_files(struct DRec &rec, struct dfile &hdr, int indexes) {
  std::vector<std::string> names;
  for (int i = 0; i < indexes; ++i) names.push_back(kv::files::name_in(rec.keyList[i]));
  for (int i = 0; i < indexes; ++i) {
    for (int j = 0; j < i; ++j)
      if (same_name(names[static_cast<std::size_t>(i)], names[static_cast<std::size_t>(j)]))
        return refuse(OPEN_INDEX_TWICE, names[static_cast<std::size_t>(i)]);
  }
  const KeyFields keys = key_fields(true);
  for (int i = 0; i < indexes && i < keys.count; ++i) {
    const unsigned expected = static_cast<unsigned>(keys.field[static_cast<std::size_t>(i)].width) + 1;
    const unsigned held = Korvane[i].Key_Len;
    if (held >= 2 && held != expected) return refuse(OPEN_KEY_WIDTH, names[static_cast<std::size_t>(i)]);
  }
  const std::string data = kv::files::with_extension(form_path(), "DBF");
  kv::data::RecordMap map;
  kv::data::map_record(map);
  if (map.ended && hdr.rec_size != map.rec_size()) return refuse(OPEN_RECORD_SIZE, data);
  // Size and count under the shared record-number lock: no insertion is
  // half way, and one another program left so is rolled back first.
  kv::journal::SharedHold hold;
  if (hold.take(rec.File) != 0) return 0;  // in use: the operations check it themselves
  kv::data::DataHeader h;
  if (kv::data::read_data_header(rec.File, h) != 0) return 0;
  hdr.num_recs = h.num_recs;
  hdr.f_offset = h.rec_size * h.num_recs + h.hdr_size;
  ULONG end = 0;
  if (DosSetFilePtr(rec.File, 0, FILE_END, &end) == NO_ERROR &&
      end != h.hdr_size + static_cast<unsigned long long>(h.num_recs) * h.rec_size)
    return refuse(OPEN_DATA_SIZE, data);
  return 0;
}

int open_index(HWND hwnd, struct DRec &rec, int i) {
  const std::string name = kv::files::name_in(rec.keyList[i]);
  paint_text(hwnd, 0, 3, name.c_str(), Ink::file_name);
  struct ISAM &cursor = RDBMS[i];
  if (const APIRET rc = kv::files::open_existing_on_drive(name, &cursor.Handle); rc != NO_ERROR) {
    cursor.Handle = 0;
    return rc == ERROR_FILE_TOO_LARGE ? refuse(OPEN_TOO_LARGE, name) : KV_OPEN_FAILED;
  }
  const int rc = read_index_header(cursor.Handle, &Korvane[i]);
  if (rc == KV_LOCK_FAILED || rc == KV_UNLOCK_FAILED) return rc;
  if (rc != 0) return KV_OPEN_FAILED;
  Korvane[i].locked = cursor.Handle;
  cursor.Curr_Node = 0;
  cursor.Curr_No = 0;
  return 0;
}

int open_data_file(struct DRec &rec, struct dfile &hdr) {
  if (rec.File != 0) DosClose(rec.File);
  rec.File = rec.locked = 0;
  const std::string path = kv::files::with_extension(form_path(), "DBF");
  if (const APIRET rc = kv::files::open_existing_on_drive(path, &rec.File); rc != NO_ERROR) {
    rec.File = 0;
    return rc == ERROR_FILE_TOO_LARGE ? refuse(OPEN_TOO_LARGE, path) : KV_OPEN_FAILED;
  }
  rec.locked = rec.File;
  kv::data::DataHeader h;
  const int rc = kv::data::read_data_header(rec.locked, h);
  if (rc == KV_LOCK_FAILED || rc == KV_UNLOCK_FAILED) return rc;
  if (rc != 0) return KV_OPEN_FAILED;
  hdr.dbf_type = static_cast<char>(h.dbf_type);
  hdr.num_recs = h.num_recs;
  hdr.hdr_size = static_cast<unsigned>(h.hdr_size);
  hdr.rec_size = static_cast<unsigned>(h.rec_size);
  hdr.f_offset = h.rec_size * h.num_recs + h.hdr_size;
  return 0;
}

void redraw_name_row(HWND hwnd, const std::string &path) {
  for (int col = 79; col >= 4; --col) paint_cell(hwnd, 0, col, ' ', Ink::head);
  paint_text(hwnd, 0, 3, path.c_str(), Ink::reserved);
}

}  // namespace

extern "C" int do_Open(HWND hwnd) {
  do_Close();
  if (const int rc = initTree(); rc < 0) return rc;
  struct DRec &rec = *current_drec();
  struct dfile &hdr = *current_dhdr();
  if (key_count == 0 && wbuf[REFERENCE_CELL] == ' ' && wbuf[REFERENCE_CELL + 1] == ' ') return errcde = NO_REFERENCE;

  std::vector<std::string> names;
  const int rc = read_set_file(kv::files::name_in(set_name), names, false);
  if (rc == 0) {
    if (!store_names(names)) return fail(KV_OPEN_FAILED);
  } else if (rc != kNoSetFile) {
    return fail(KV_OPEN_FAILED);
  }
  // The names before the last are index files; the last is the data file.
  const int indexes = names_stored() - 1;
  if (indexes < 1 || indexes > _NFILE) return fail(KV_OPEN_FAILED);
  for (int i = 0; i < indexes; ++i)
    if (const int code = open_index(hwnd, rec, i); code != 0) return fail(code);
  if (const int code = open_data_file(rec, hdr); code != 0) return fail(code);
  if (const int code = check_files(rec, hdr, indexes); code != 0) {
    do_Close();
    return code;
  }

  redraw_name_row(hwnd, form_path());
  rec.Flag = '0';
  return errcde = 0;
}

std::string kv::records::open_problem_file() { return g_problem_file; }

std::string kv::records::open_problem_text(int code) {
  const std::string &f = g_problem_file;
  switch (code) {
    case OPEN_INDEX_TWICE: return "the set file names the index file " + f + " twice";
    case OPEN_KEY_WIDTH: return "the index file " + f + " holds keys of another width than its key field";
    case OPEN_RECORD_SIZE: return "the records of " + f + " are not the size the form gives";
    case OPEN_DATA_SIZE: return "the size of " + f + " disagrees with the record count in its header";
    case OPEN_TOO_LARGE: return "the file " + f + " is larger than the 2 GB this program can address";
    default: return {};
  }
}
