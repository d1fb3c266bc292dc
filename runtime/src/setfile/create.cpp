// do_Create and do_Setfile: making the files of a form. The set file is
// named first (do_Setfile writes a placeholder of blanks); each call of
// do_Create then names one index file, returning 8888 while a key field
// waits for its name; when every key field has its index, the data file and
// the set file are written. A relational form (no key fields) takes the
// index names of the form its reference number names and gets a data file
// of its own.
#include <cstring>
#include <string>
#include <vector>

#include "shared_state/shared_state.h"
#include "data/data_header.h"
#include "files/file_io.h"
#include "korvane/status.h"
#include "data/record_map.h"
#include "forms/paint.h"
#include "kv/form_tools.h"
#include "korvane/forms.h"
#include "kv/index_node.h"
#include "kv/transfer.h"
#include "kv/task_mode.h"
#include "setfile/form_files.h"
#include "setfile/setfile_state.h"

namespace {

using namespace kv::setfile;
using kv::files::File;
using kv::forms::Ink;
using kv::forms::paint_cell;

constexpr int &naming_key = g_setfile.naming_key;

int fail(int code) {
  std::strncpy(errfunc, "do_Create() : ", ERRFUNC_SIZE - 1);
  return errcde = code;
}

void highlight(HWND hwnd, const KeyField &field) {
  for (int k = 0; k < field.width; ++k) {
    const int i = field.start + k;
    paint_cell(hwnd, i / max_col, i % max_col, wbuf[i] == ',' ? ',' : ' ', Ink::file_name);
  }
  cur_row = field.start / max_col;
  cur_col = field.start % max_col;
  wmove(hwnd, cur_row, cur_col);
}

int create_index(const std::string &name, const KeyField &field) {
  File file;
  const bool was_there = kv::files::exists(name);
  if (kv::files::open_or_create(name, file.out()) != NO_ERROR) {
    if (!was_there) DosDelete(name.c_str());
    return KV_CREATE_FAILED;
  }
  INDEX header{};
  header.Key_Len = static_cast<unsigned>(field.width) + 1;
  header.Max_Obj = kv::node_capacity(header.Key_Len);
  // A shared state left by a file of that name before must not tell readers
  // that this one is still that one.
  kv::shared::changing(file.get());
  if (write_index_header(file.get(), &header) != 0) return KV_CREATE_FAILED;
  kv::shared::changed(file.get());
  return 0;
}

// Writes the data file header and the set file naming `index_names` and
// the data file.
int write_data_and_set_files(const std::vector<std::string> &index_names) {
  const std::string path = form_path();
  const std::string data_name = kv::files::with_extension(path, "DBF");
  {
    File data;
    if (kv::files::open_or_create(data_name, data.out()) != NO_ERROR) return KV_CREATE_FAILED;
    kv::data::RecordMap map;
    kv::data::map_record(map);
    kv::data::DataHeader h;
    h.rec_size = map.rec_size();
    kv::shared::changing(data.get());  // as for an index (create_index)
    if (kv::data::write_new_data_header(data.get(), h) != 0) return KV_CREATE_FAILED;
    kv::shared::changed(data.get());
    current_dhdr()->rec_size = static_cast<unsigned>(h.rec_size);
  }
  std::string bytes;
  for (const std::string &name : index_names) bytes += name + '\0';
  bytes += data_name + '\0';
  bytes += static_cast<char>(END_OF_DATA);
  std::vector<std::string> names = index_names;
  names.push_back(data_name);
  if (!store_names(names)) return KV_CREATE_FAILED;

  File set;
  const std::string set_path = kv::files::with_extension(path, "SET");
  if (kv::files::open_or_create(set_path, set.out()) != NO_ERROR) return KV_CREATE_FAILED;
  const long range = static_cast<long>(index_names.size() * path.size() + 1);
  const kv::TransferResult r = kv::locked_write(kv::range_of(set.get(), 0, static_cast<unsigned long>(range)),
                                                bytes.data(), static_cast<ULONG>(bytes.size()));
  return r.ok() ? 0 : KV_CREATE_FAILED;
}

int finish_files(const std::vector<std::string> &index_names) {
  if (write_data_and_set_files(index_names) != 0) return fail(KV_CREATE_FAILED);
  naming_key = 0;
  kv::set_mode(kv::TaskMode::kReady);
  return errcde = 0;
}

std::vector<std::string> named_indexes(int count) {
  std::vector<std::string> names;
  for (int k = 0; k < count; ++k) names.push_back(kv::files::name_in(current_drec()->keyList[k]));
  return names;
}

// Reads the form at slot `number` (1..17) into the buffers.
int read_form_number(HWND hwnd, int number) {
  FPT = (number - 1) * FORM_BYTES;
  return form_rd(hwnd);
}

int create_relational(HWND hwnd) {
  const int ref = reference_number();
  if (ref < 0) return errcde = NO_REFERENCE;
  const int own = own_number();
  if (ref < 1 || ref > 16 || ref == own) {
    paint_cell(hwnd, REFERENCE_ROW, REFERENCE_COL, wbuf[REFERENCE_CELL], Ink::prompt);
    paint_cell(hwnd, REFERENCE_ROW, REFERENCE_COL + 1, wbuf[REFERENCE_CELL + 1], Ink::prompt);
    form_has_fields = 0;
    return errcde = BAD_REFERENCE;
  }
  const int own_fpt = FPT;
  std::vector<std::string> names;
  int rc = read_form_number(hwnd, ref);
  if (rc == 0) rc = do_Count();
  const std::string ref_set = kv::files::with_extension(form_path(), "SET");
  if (rc == 0 && key_count > 0) rc = read_set_file(ref_set, names, false);
  FPT = own_fpt;
  if (rc != 0 || key_count == 0 || names.size() < 2) {
    kv::files::put_name(dlg_file_name, ref_set);
    form_rd(hwnd);
    return errcde = REFERENCE_WITHOUT_INDEX;
  }
  if (form_rd(hwnd) != 0) return fail(KV_CREATE_FAILED);
  names.pop_back();  // the referenced form's data file: this form keeps its own
  return finish_files(names);
}

}  // namespace

extern "C" int do_Setfile(HWND hwnd) {
  std::string name;
  if (!form_has_no_files()) {
    name = form_path();
  } else {
    name = kv::files::name_in(dlg_file_name);
    // The name goes into row 0 from column 3 and must leave a NUL there.
    if (name.empty() || name.size() > static_cast<std::size_t>(max_col - 4)) return errcde = KV_OPEN_FAILED;
    for (std::size_t k = 0; k < name.size(); ++k) {
      wbuf[3 + k] = name[k];
      paint_cell(hwnd, 0, 3 + static_cast<int>(k), name[k], Ink::label);
    }
    for (int c = 3 + static_cast<int>(name.size()); c < max_col; ++c)
      if (wbuf[c] == CELL_BLANK_LABEL || c == 3 + static_cast<int>(name.size())) wbuf[c] = '\0';
  }
  if (!kv::files::put_name(set_name, name)) return errcde = KV_OPEN_FAILED;
  {
    File file;
    const bool was_there = kv::files::exists(name);
    if (kv::files::open_or_create(name, file.out()) != NO_ERROR) {
      if (!was_there) DosDelete(name.c_str());
      return errcde = KV_OPEN_FAILED;
    }
    const std::string blanks(FORM_BYTES, ' ');
    // The placeholder: blanks, until the names are written.
    constexpr kv::TransferCodes kPlaceholderCodes{KV_OPEN_FAILED, KV_LOCK_FAILED, KV_OPEN_FAILED, KV_OPEN_FAILED,
                                                  KV_UNLOCK_FAILED};
    const kv::TransferResult r = kv::locked_write(kv::range_of(file.get(), 0, FORM_BYTES), blanks.data(), FORM_BYTES);
    if (const int rc = kv::transfer_code(r, kPlaceholderCodes); rc != 0) return errcde = rc;
  }
  if (form_wr(hwnd) != 0) return errcde = KV_OPEN_FAILED;
  return errcde = 0;
}

extern "C" int do_Create(HWND hwnd) {
  if (current_drec() == nullptr || wbuf == nullptr) return fail(KV_CREATE_FAILED);
  if (records_flag == 0) {
    // First call: the set file, the counts, then the first key field.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::string naming = kv::files::name_in(dlg_file_name);
      const bool was_there = form_has_no_files() && kv::files::exists(naming);
      if (form_has_no_files() && do_Setfile(hwnd) != 0) {
        // The placeholder goes. When the name was refused, set_name still
        // names the set file of the form before, which is not ours to
        // delete; nor is a file of the chosen name that was there before.
        if (!was_there && kv::files::name_in(set_name) == naming) DosDelete(set_name);
        return errcde = KV_OPEN_FAILED;
      }
      const int rc = initTree();
      if (rc == KV_CREATE_FAILED && form_has_no_files()) continue;
      if (rc < 0) return rc;
      break;
    }
    const KeyFields keys = key_fields(false);
    if (keys.too_many || keys.too_wide) return fail(KV_CREATE_FAILED);
    if (keys.count == 0) return create_relational(hwnd);
    naming_key = 0;
    highlight(hwnd, keys.field[0]);
    return errcde = NEXT_INDEX_NAME;
  }

  // Naming call: dlg_file_name holds the name for key field naming_key.
  const KeyFields keys = key_fields(false);
  if (keys.too_many || keys.too_wide || naming_key > keys.count) return fail(KV_CREATE_FAILED);
  // Every index exists; the data file and set file failed last time.
  if (naming_key == keys.count) return finish_files(named_indexes(keys.count));
  const KeyField &field = keys.field[static_cast<std::size_t>(naming_key)];
  const std::string chosen = kv::files::name_in(dlg_file_name);
  for (int k = 0; k < naming_key; ++k)
    if (chosen == kv::files::name_in(current_drec()->keyList[k])) {
      // One index file per key field: ask again.
      highlight(hwnd, field);
      return errcde = NEXT_INDEX_NAME;
    }
  if (!kv::files::put_name(current_drec()->keyList[naming_key], chosen)) return fail(KV_CREATE_FAILED);
  if (create_index(chosen, field) != 0) return fail(KV_CREATE_FAILED);
  cur_row = field.start / max_col;
  cur_col = field.start % max_col;
  ++naming_key;
  if (naming_key < keys.count) {
    highlight(hwnd, keys.field[static_cast<std::size_t>(naming_key)]);
    return errcde = NEXT_INDEX_NAME;
  }
  return finish_files(named_indexes(keys.count));
}

int kv::records::naming_key_index() { return naming_key; }
