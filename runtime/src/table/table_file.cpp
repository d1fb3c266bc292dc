// The table file: tbl_alloc writes a fresh one, tbl_load reads it into the
// element list, tbl_store writes the list back, tbl_element reaches one
// element. Every header and element transfer is a locked transfer of
// exactly its bytes.
#include <cstring>
#include <string>

#include "files/file_io.h"
#include "korvane/screen.h"
#include "korvane/status.h"
#include "kv/table_format.h"
#include "kv/transfer.h"
#include "process_state.h"

unsigned char tbl_header[TBL_HEADER_BYTES];
TBL_LIST *tbl_list = nullptr;
unsigned char *tbl_current = nullptr;
HFILE tbl_handle = 0;
char tbl_name[TBL_NAME_BYTES];
int tbl_loaded = 0;

namespace {

using kv::table::element_offset;

bool write_at(unsigned long offset, const unsigned char *bytes, ULONG n) {
  return kv::locked_write(kv::range_of(tbl_handle, offset, n), bytes, n).ok();
}

void close_table_file() {
  if (tbl_handle != 0) DosClose(tbl_handle);
  tbl_handle = 0;
}

void name_failure(const char *routine) {
  std::strncpy(errfunc, routine, ERRFUNC_SIZE - 1);
  errfunc[ERRFUNC_SIZE - 1] = '\0';
}

// The progress counter at (26, 0).
void show_progress(HWND hwnd, long i) {
  mvaddstr(hwnd, ROW_MESSAGE, 0, "     ");
  mvprintw(hwnd, ROW_MESSAGE, 0, const_cast<char *>("%ld"), i);
}

int load_failed(int code, const char *routine) {
  name_failure(routine);
  return errcde = code;
}

}  // namespace

int tbl_alloc(HWND hwnd, unsigned groups, unsigned per_group) {
  if (groups < 1 || groups > TBL_COLUMNS || per_group < 1 ||
      static_cast<unsigned long long>(groups) * (per_group + 1ULL) > TBL_MAX_ELEMENTS || tbl_handle == 0) {
    name_failure("tbl_alloc() : ");
    return KV_TABLE_IO_ERROR;
  }
  // The fresh table stays in memory as tbl_load would read it back: the
  // elements written and one zeroed element after them.
  lst_free(tbl_list);
  tbl_current = nullptr;
  tbl_list = lst_create(TBL_ELEMENT_BYTES);
  std::memset(tbl_header, 0, sizeof tbl_header);
  kv::table::Header header;
  header.element_size = TBL_ELEMENT_BYTES;
  header.next_offset = TBL_HEADER_BYTES;
  std::uint32_t sequence = 1;
  for (unsigned g = 1; g <= groups; ++g) {
    // The group's first element and its row 1 share one name and number.
    for (unsigned r = 0; r <= per_group; ++r) {
      unsigned char *element = lst_append(tbl_list);
      if (element == nullptr) {
        close_table_file();
        name_failure("tbl_alloc() : ");
        return TBL_ALLOC_NO_MEMORY;
      }
      const unsigned row = r == 0 ? 1 : r;
      kv::table::Fresh fresh;
      fresh.groups = groups;
      fresh.per_group = per_group;
      fresh.offset = static_cast<std::uint32_t>(header.next_offset);
      fresh.sequence = r == 0 ? sequence : sequence++;
      fresh.name = kv::table::cell_name(static_cast<int>(g), row);
      kv::table::write_fresh(element, fresh);
      if (!write_at(fresh.offset, element, TBL_ELEMENT_BYTES)) {
        name_failure("tbl_alloc() : ");
        return KV_TABLE_IO_ERROR;
      }
      mvaddstr(hwnd, ROW_MESSAGE, 0, "    ");
      mvaddstr(hwnd, ROW_MESSAGE, 0, fresh.name.c_str());
      header.next_offset += TBL_ELEMENT_BYTES;
      ++header.count;
    }
    ++sequence;
  }
  kv::table::write_header(tbl_header, header);
  if (lst_append(tbl_list) == nullptr) {
    close_table_file();
    name_failure("tbl_alloc() : ");
    return TBL_ALLOC_NO_MEMORY;
  }
  if (!write_at(0, tbl_header, TBL_HEADER_BYTES)) {
    name_failure("tbl_alloc() : ");
    return KV_TABLE_IO_ERROR;
  }
  Beep();
  return 0;
}

int tbl_load(HWND hwnd) {
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, ROW_CLOCK, ROW_CLOCK, 44, 79);
  mvaddstr(hwnd, ROW_CLOCK, 63, "Table loading....");
  std::memset(tbl_header, 0, sizeof tbl_header);
  lst_free(tbl_list);
  tbl_current = nullptr;
  tbl_list = lst_create(TBL_ELEMENT_BYTES);
  if (tbl_list == nullptr) return load_failed(TBL_NO_MEMORY, "tbl_load() : ");
  close_table_file();
  if (kv::files::open_or_create(kv::files::name_in(tbl_name), &tbl_handle) != NO_ERROR) {
    tbl_handle = 0;
    return load_failed(TBL_NOT_OPENED, "tbl_load() : ");
  }
  const kv::TransferResult read =
      kv::locked_read(kv::range_of(tbl_handle, 0, TBL_HEADER_BYTES), tbl_header, TBL_HEADER_BYTES);
  // The count bounds every allocation and loop below: a header that is
  // short or whose count or element size no table has is refused.
  kv::table::Header header = kv::table::read_header(tbl_header);
  if (!read.ok() || read.got != TBL_HEADER_BYTES || !kv::table::header_fault(header).empty()) {
    std::memset(tbl_header, 0, sizeof tbl_header);
    close_table_file();
    return load_failed(TBL_IO_ERROR, "tbl_load() : ");
  }
  bool at_end = false;
  for (long i = 0; i <= header.count; ++i) {
    unsigned char *element = lst_append(tbl_list);
    if (element == nullptr) return load_failed(TBL_NO_MEMORY, "tbl_load() : ");
    // Past the end of the file the elements stay zero.
    if (!at_end) {
      const kv::TransferResult got = kv::locked_read(kv::range_of(tbl_handle, element_offset(i + 1), TBL_ELEMENT_BYTES),
                                                     element, TBL_ELEMENT_BYTES);
      if (!got.ok()) return load_failed(TBL_IO_ERROR, "tbl_load() : ");
      at_end = got.got < TBL_ELEMENT_BYTES;
    }
    show_progress(hwnd, i);
  }
  header.highest = header.count;
  kv::table::write_header(tbl_header, header);
  step_count = 0;
  Beep();
  errcde = 0;
  tbl_loaded = 1;
  mvaddstr(hwnd, ROW_MESSAGE, 0, "     ");
  fill_area(hwnd, ROW_CLOCK, ROW_CLOCK, 63, 79);
  return 0;
}

int tbl_store(HWND hwnd) {
  fill_area(hwnd, ROW_CLOCK, ROW_CLOCK, 44, 79);
  mvaddstr(hwnd, ROW_CLOCK, 64, "Table saving....");
  if (tbl_list == nullptr) {
    name_failure("tbl_store() : ");
    return KV_TABLE_IO_ERROR;
  }
  // A store after a store finds the file closed: it is opened again by its
  // name, so that later changes are not lost.
  if (tbl_handle == 0 && kv::files::open_existing_on_drive(kv::files::name_in(tbl_name), &tbl_handle) != NO_ERROR) {
    tbl_handle = 0;
    name_failure("tbl_store() : ");
    return KV_TABLE_IO_ERROR;
  }
  if (!write_at(0, tbl_header, TBL_HEADER_BYTES)) {
    name_failure("tbl_store() : ");
    return KV_TABLE_IO_ERROR;
  }
  for (long i = 0; i < tbl_list->count; ++i) {
    const unsigned char *element = lst_fetch(tbl_list, i + 1);
    if (element == nullptr || !write_at(element_offset(i + 1), element, TBL_ELEMENT_BYTES)) {
      name_failure("tbl_store() : ");
      return KV_TABLE_IO_ERROR;
    }
    show_progress(hwnd, i);
  }
  // The list's current node moved with the walk; the current element stays.
  close_table_file();
  fill_area(hwnd, ROW_CLOCK, ROW_CLOCK, 64, 79);
  mvaddstr(hwnd, ROW_MESSAGE, 0, "     ");
  Beep();
  return 0;
}

char *tbl_element(int n) {
  unsigned char *element = lst_fetch(tbl_list, n);
  tbl_current = element;
  return element != nullptr ? reinterpret_cast<char *>(element + TBL_PAYLOAD_AT) : nullptr;
}

long tbl_count(void) { return kv::table::read_header(tbl_header).count; }
long tbl_highest(void) { return kv::table::read_header(tbl_header).highest; }

// The loaded table is freed; its file, if a case left it open, is
// forgotten with the other files.
void kv::reset::table() {
  lst_free(tbl_list);
  tbl_list = nullptr;
  tbl_current = nullptr;
  tbl_handle = 0;
  tbl_loaded = 0;
  std::memset(tbl_header, 0, sizeof tbl_header);
  std::memset(tbl_name, 0, sizeof tbl_name);
}
