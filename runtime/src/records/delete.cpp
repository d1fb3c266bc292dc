// do_Delete: removes the shown record from every index of the form. The
// record's bytes stay in the data file; no index leads to them any more.
// Each call is whole or absent (the rollback journal).
#include "files/file_io.h"
#include "records/record_ops.h"
#include "records/record_state.h"
#include "forms/paint.h"
#include "korvane/forms.h"
#include "setfile/form_files.h"

namespace {

using namespace kv::data;
using namespace kv::setfile;

constexpr Deletion &state = g_records.deletion;

const char *const kWhere = "do_Delete() : ";

}  // namespace

extern "C" int do_Delete(HWND hwnd, int row, int column) {
  (void)row;
  (void)column;  // the deletion resumes at the key slot it stopped at
  show_status(hwnd, 68, "Deleting....");
  if (init_tree_buffers() != 0) return fail_as(KV_NO_MEMORY, "initTree() : ");
  if (wbuf == nullptr || current_drec() == nullptr) return fail_as(KV_FAILED, kWhere);
  const KeyFields keys = key_fields(true);
  if (keys.too_many || keys.too_wide) return fail_as(KV_READ_FAILED, kWhere);
  const int slot = cur_index >= 0 && cur_index < _NFILE ? cur_index : 0;
  // A deletion left waiting belongs to the record it started on; another
  // record shown since starts a new one.
  if (!state.active || state.recno != RDBMS[slot].SaveKey) {
    state = Deletion{};
    state.active = true;
    state.recno = RDBMS[slot].SaveKey;
  }
  // One journaled operation under the data file's record-number lock and
  // the locks of the indexes it changes, all taken before the first change:
  // a time-out or a failure leaves every entry in place.
  DataFileTurn turn;
  if (const int rc = turn.begin(); rc != 0) return fail_as(rc == KV_UNLOCK_FAILED ? KV_WRITE_FAILED : rc, kWhere);
  IndexHolds holds;
  kv::journal::Scope scope;
  if (!begin_record_scope(scope, turn.handle())) return fail_as(KV_FAILED, kWhere);
  RecordKeys texts;
  int stop = keys.count;  // the first key field left empty
  for (int k = state.next_key; k < keys.count; ++k) {
    const KeyField &field = keys.field[static_cast<std::size_t>(k)];
    KeyText &key = texts[k] = build_key(field);
    texts.left = k;
    if (key_is_empty(key, field.code)) {
      stop = k;
      break;
    }
    if (const int rc = open_index_slot(k, key.width); rc != 0) return fail_as(rc, kWhere);
    if (const int rc = holds.take(k, key.width, "avl_delete() : "); rc != 0) return errcde = rc;
  }
  for (int k = state.next_key; k < stop; ++k) {
    KeyText &key = texts[k];
    texts.left = k;
    RDBMS[k].SaveKey = state.recno;
    const int rc = avl_delete(k, key.bytes(), state.recno);
    if (rc < 0) return errcde = rc;
  }
  if (stop < keys.count) {
    // Waits at this key field: what was deleted so far stays deleted.
    if (const int rc = holds.commit(); rc != 0) return errcde = rc;
    if (scope.commit() != 0) return fail_as(KV_WRITE_FAILED, kWhere);
    state.next_key = stop;
    return errcde = 0;
  }

  // The header is rewritten as it stands in the file (num_recs unchanged).
  if (const int rc = write_header_start(turn.handle(), turn.header()); rc != 0) return fail_as(KV_WRITE_FAILED, kWhere);
  if (const int rc = holds.commit(); rc != 0) return errcde = rc;
  if (scope.commit() != 0) return fail_as(KV_WRITE_FAILED, kWhere);
  if (turn.end() != 0) return fail_as(KV_WRITE_FAILED, kWhere);
  if (cur_index >= 0 && cur_index < _NFILE) RDBMS[cur_index].fndfg = 0;
  hom_cur(hwnd);
  state = Deletion{};
  kv::forms::paint_text(hwnd, 24, 68, "            ", kv::forms::Ink::status);
  return errcde = 0;
}
