// initTree and do_Count: the engine's buffers, the record size of the
// current form, its field and key counts, and the index names of its set
// file.
#include <cstring>
#include <vector>

#include "files/file_io.h"
#include "data/record_map.h"
#include "korvane/cells.h"
#include "korvane/forms.h"
#include "setfile/form_files.h"

namespace {

using namespace kv::setfile;

int fail(int code, const char *where) {
  std::strncpy(errfunc, where, ERRFUNC_SIZE - 1);
  return errcde = code;
}

bool starts_run(unsigned char t) {
  return t == 11 || t == 12 || t == 13 || t == 14 || t == 16 || t == 17 || t == 19 || t == 20 || t == 22 ||
         (t >= 25 && t <= 31);
}

// Field runs of the form: same code, a name run also through its commas.
unsigned count_fields() {
  unsigned fields = 0;
  const int cells = max_row * max_col;
  for (int i = 0; i < cells;) {
    const unsigned char t = static_cast<unsigned char>(wbuf[i]);
    if (!starts_run(t)) {
      ++i;
      continue;
    }
    ++fields;
    const bool name = t == FLD_ALPNAME || t == FLD_ALPNAMEKY;
    while (i < cells && (static_cast<unsigned char>(wbuf[i]) == t || (name && wbuf[i] == ','))) ++i;
  }
  return fields;
}

}  // namespace

extern "C" int initTree(void) {
  if (init_tree_buffers() != 0) return fail(KV_NO_MEMORY, "initTree() : ");
  if (wbuf == nullptr || wdbuf == nullptr || current_dhdr() == nullptr) return errcde = KV_NO_FILES;
  if (form_has_no_files()) return errcde = KV_NO_FILES;
  const std::string path = form_path();
  if (path.empty() || !kv::files::put_name(set_name, kv::files::with_extension(path, "SET")))
    return errcde = KV_NO_FILES;
  kv::data::RecordMap map;
  kv::data::map_record(map);
  current_dhdr()->rec_size = map.rec_size();
  if (!map.ended) return errcde = 0;
  return do_Count();
}

extern "C" int do_Count(void) {
  struct dfile *hdr = current_dhdr();
  if (hdr == nullptr || wbuf == nullptr) return fail(KV_NO_FILES, "do_Count() : ");
  hdr->num_flds = 0;
  key_count = 0;
  const std::string path = kv::files::with_extension(form_path(), "SET");
  if (!kv::files::put_name(set_name, path)) return fail(KV_NO_FILES, "do_Count() : ");

  std::vector<std::string> names;
  const int rc = read_set_file(path, names, true);
  if (rc == kNoSetFile) return fail(KV_NO_FILES, "do_Count() : ");
  if (rc != 0) return fail(rc, "do_Count() : ");

  const KeyFields keys = key_fields(false);
  if (keys.too_many) return fail(KV_NO_FILES, "do_Count() : ");
  hdr->num_flds = count_fields();
  key_count = keys.count;
  // The k-th key field's index name is the k-th name of the set file.
  const std::size_t n = std::min<std::size_t>(names.size(), static_cast<std::size_t>(key_count));
  if (!store_names(std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(n))))
    return fail(KV_NO_FILES, "do_Count() : ");

  close_indexes();
  return errcde = 0;
}
