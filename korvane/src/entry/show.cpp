// Showing record SaveKey of the current form in the fields, and the search
// by key that leads there.
#include <cstring>
#include <vector>

#include "entry/entry.h"
#include "korvane/cells.h"
#include "kv/form_tools.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"

namespace korvane::entry {
namespace {

// Draws the field cells of the form in runs of one colour along a row.
void draw_fields(HWND hwnd) {
  int cell = 0;
  while (cell < KV_CELLS && wdbuf[cell] != END_OF_DATA) {
    const auto code = static_cast<unsigned char>(wbuf[cell]);
    if (!is_field_code(code)) {
      ++cell;
      continue;
    }
    const bool key = is_key_code(code);
    const int row = cell / max_col, col = cell % max_col;
    std::string run;
    while (cell < KV_CELLS && cell / max_col == row && wdbuf[cell] != END_OF_DATA &&
           is_field_code(static_cast<unsigned char>(wbuf[cell])) &&
           is_key_code(static_cast<unsigned char>(wbuf[cell])) == key) {
      const char ch = wdbuf[cell++];
      run.push_back(ch >= 0x20 && ch <= 0x7E ? ch : ' ');
    }
    put_text(hwnd, row, col, run, CLR_BLACK, key ? CLR_CYAN : CLR_WHITE);
  }
}

void flip_step() {
  if (pending_is(PendingCommand::kRelatedSearch)) related().step = -related().step;
}

// Seek, lock and unlock failures of a record transfer.
void record_io_error(HWND hwnd, const char *text) {
  message(hwnd, text, data_file_name(), MB_OK | MB_ERROR);
  flip_step();
}

// The header could not be read during the related-form search: back to the
// base form and its files.
void restore_base_form(HWND hwnd, int code) {
  do_Close();
  cur_form = related().base;
  if (read_form(hwnd, related().base)) do_Open(hwnd);
  related().pos = 0;
  related().step = -1;
  set_pending(PendingCommand::kSearch);
  disk_error(hwnd, "rdDBFhd() : ", code, false);
}

}  // namespace

bool show_record(HWND hwnd) {
  if (cur_index < 0 || cur_index >= _NFILE || cur_form < 0 || cur_form >= MXFILS) return false;
  ISAM &cursor = RDBMS[cur_index];
  if (const int rc = rdDBFhd(); rc != 0) {
    if (pending_is(PendingCommand::kRelatedSearch)) restore_base_form(hwnd, rc);
    else disk_error(hwnd, "rdDBFhd() : ", rc, false);
    return false;
  }
  const dfile &hdr = CurDHdr[cur_form];
  if (const int rc = opnDBFfl(); rc != 0) {
    disk_error(hwnd, "opnDBFfl() : ", rc, false);
    return false;
  }
  const HFILE handle = CurDat[cur_form].locked;
  const std::vector<int> cells = record_cells();
  const kv::records::DataHeader header{static_cast<unsigned char>(hdr.dbf_type), hdr.num_recs, hdr.hdr_size,
                                       hdr.rec_size};
  const unsigned long offset = hdr.hdr_size + static_cast<unsigned long>(cursor.SaveKey) * hdr.rec_size;
  // A record number whose record would lie beyond what a file position
  // reaches cannot be read.
  const bool reachable = cursor.SaveKey >= 0 && offset + hdr.rec_size <= static_cast<unsigned long>(DBF_FILE_LIMIT);
  std::vector<unsigned char> bytes;
  const kv::TransferResult r = reachable ? kv::records::read_record_bytes(handle, header, cursor.SaveKey, bytes)
                                         : kv::TransferResult{kv::TransferStep::seek, 0};
  close_data_file();
  switch (r.failed) {
    case kv::TransferStep::none: break;
    case kv::TransferStep::seek:
    case kv::TransferStep::reposition:
      record_io_error(hwnd, "Error: seek error.");
      message(hwnd, "Disk I/O error.", std::string_view(errfunc, strnlen(errfunc, ERRFUNC_SIZE)), MB_OK | MB_ERROR);
      return false;
    case kv::TransferStep::lock: record_io_error(hwnd, "Error: lock failed."); return false;
    case kv::TransferStep::unlock: record_io_error(hwnd, "Error: unlock failed."); return false;
    // A read the system refused must not show the old fields as this record.
    case kv::TransferStep::transfer: record_io_error(hwnd, "Error: read failed."); return false;
  }
  const ULONG got = r.got;
  // Bytes the file did not deliver (a record beyond its end) leave the
  // cells as they are.
  for (std::size_t k = 0; k < cells.size() && k < got; ++k) wdbuf[cells[k]] = static_cast<char>(bytes[k]);
  draw_fields(hwnd);

  if (mode() == TaskMode::kIndexListing) {
    init_pair(CLR_WHITE, CLR_BLACK);
    fill_area(hwnd, 24, 24, 65, 79);
  } else {
    browse_help_line(hwnd);
  }
  cursor.fndfg = 1;
  records_flag = 1;
  CurDat[cur_form].Flag = 'O';
  return_form() = kNoReturnForm;
  return true;
}

bool is_last_record(long record) {
  return record >= 0 && static_cast<unsigned long>(record) + 1 == CurDHdr[cur_form].num_recs;
}

void mark_last_record(HWND hwnd, ISAM &cursor) {
  if (!is_last_record(cursor.SaveKey)) return;
  Beep();
  head_text(hwnd, 0, 67, "<Last record>");
  cursor.endfg = 1;
}

MRESULT show_and_continue(HWND hwnd) {
  if (!show_record(hwnd)) return restore_cursor(hwnd);
  RelatedSearch &rs = related();
  if (pending_is(PendingCommand::kRelatedSearch) && rs.marker == PendingCommand::kSearch) {
    set_pending(PendingCommand::kSearch);
    rs.marker = PendingCommand::kRelatedSearch;
    rs.step = 1;
    return walk_related(hwnd);
  }
  if (pending_is(PendingCommand::kDelete)) return finish_delete(hwnd);
  if (pending_is(PendingCommand::kSearch)) {
    Beep();
    return home_cursor(hwnd);
  }
  return walk_related(hwnd);
}

MRESULT show_search_result(HWND hwnd, long found) {
  if (cur_index < 0 || cur_index >= _NFILE) return restore_cursor(hwnd);
  ISAM &cursor = RDBMS[cur_index];
  cursor.SaveKey = found;
  if (found == KV_FAILED) {
    library_error(hwnd, errcde);
    if (pending_is(PendingCommand::kRelatedSearch)) related().step = -related().step;
    return restore_cursor(hwnd);
  }
  if (found < 0) {
    key_not_found(hwnd);
    if (pending_is(PendingCommand::kRelatedSearch)) related().step = -related().step;
    return restore_cursor(hwnd);
  }
  const long node = cursor.Curr_Node;
  const unsigned slot = cursor.Curr_No;
  // A key typed on the referenced form shows the record of the relational
  // form it was typed for.
  if (return_form() >= 0) cur_form = return_form();
  if (own_number() != cur_form + 1 && !read_form(hwnd, cur_form)) return restore_cursor(hwnd);
  if (const int rc = do_Open(hwnd); rc < 0) {
    library_error(hwnd, rc);
    return restore_cursor(hwnd);
  }
  cursor.Curr_Node = node;
  cursor.Curr_No = slot;
  mark_last_record(hwnd, cursor);
  return show_and_continue(hwnd);
}

MRESULT search_from_buffer(HWND hwnd) {
  if (B_tree == nullptr && init_tree_buffers() != 0) {
    message(hwnd, "Insufficent memory.", "Error: B_tree buffer.", MB_CANCEL | MB_ERROR);
    return home_cursor(hwnd);
  }
  int slot = -1;
  switch (collect_key(slot)) {
    case KeyScan::found: break;
    case KeyScan::none_filled: find_key_first(hwnd); return restore_cursor(hwnd);
    case KeyScan::no_key_fields: {
      const int ref = reference_number();
      if (ref < 1 || ref > MXFILS || ref == own_number()) {
        find_key_first(hwnd);
        return restore_cursor(hwnd);
      }
      if (pending_is(PendingCommand::kRelatedSearch)) return search_all(hwnd);
      // The key is typed on the referenced form; the search then returns.
      const int relational = own_number() - 1;
      if (!read_form(hwnd, ref - 1)) return restore_cursor(hwnd);
      return_form() = relational >= 0 && relational < MXFILS ? relational : kNoReturnForm;
      return home_cursor(hwnd);
    }
  }
  cur_index = slot;
  RDBMS[slot].Curr_No = 0;
  RDBMS[slot].Curr_Node = 0;
  // A new search starts a new walk: the ends an earlier one reached no
  // longer hold.
  RDBMS[slot].endfg = 0;
  RDBMS[slot].begfg = 0;
  const int ref = reference_number();
  cur_form = ref >= 1 && ref <= MXFILS ? ref - 1 : own_number() - 1;
  if (cur_form < 0 || cur_form >= MXFILS) cur_form = 0;
  if (const int rc = do_Open(hwnd); rc < 0) {
    library_error(hwnd, rc);
    return restore_cursor(hwnd);
  }
  if (const int rc = rdIDXhd(); rc != 0) {
    disk_error(hwnd, "rdIDXhd() : ", rc);
    return restore_cursor(hwnd);
  }
  const long found = locate_index(slot, reinterpret_cast<unsigned char *>(indexKey));
  return show_search_result(hwnd, found);
}

}  // namespace korvane::entry

namespace korvane {

MRESULT search_record(HWND hwnd) {
  using namespace entry;
  if (mode_between(TaskMode::kRepairLookUp, TaskMode::kRepairInsertKey)) {
    set_mode(TaskMode::kRepairLookUp);
    return repair_key(hwnd, VK_F1);
  }
  if (records_flag != 1) return restore_cursor(hwnd);
  if (pending_is(PendingCommand::kRelatedSearch)) {
    // A search during the related-form search starts the walk again.
    clrhdln(hwnd);
    related().marker = PendingCommand::kSearch;
    related().pos = 0;
    related().base = 0;
    related().step = -1;
  } else {
    if (pending_is(PendingCommand::kInsert)) clrhdln(hwnd);
    set_pending(PendingCommand::kSearch);
    // A search typed outside the related-form search starts its walk over:
    // the first Insert after it shows the first form of the set. A step
    // program's SEARCH keeps the walk it takes turns with.
    if (step_code != steps::kSearchGet) {
      related().marker = PendingCommand::kNone;
      related().pos = 0;
      related().step = -1;
    }
  }
  if (step_code == steps::kSearchGet)
    put_text(hwnd, 24, 44, "Click-right-mouse-botton to continue", CLR_PINK, CLR_BLACK);
  return search_from_buffer(hwnd);
}

}  // namespace korvane
