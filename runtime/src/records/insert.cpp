// do_Add: inserts the data shown in the form as a new record. Every key
// field's key goes into its index with the number the record will get, then
// the record is appended and the header rewritten; related forms follow one
// by one, each filled in by the user and inserted by the next call.
//
// The record number is taken, the keys inserted, the record written and the
// header rewritten while this program holds a lock of the whole data file
// (its reserved record-number range with it) and a lock of every whole
// index, so that insertions by several programs get distinct numbers. The whole of
// it is one step of the rollback journal: a failure (a duplicate unique
// key, a lock that timed out, a full disk) or a killed program leaves
// nothing of it behind, and the next call starts it over. Empty keys are
// found before anything is written.
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "files/file_io.h"
#include "records/batch.h"
#include "records/record_ops.h"
#include "records/record_state.h"
#include "forms/paint.h"
#include "korvane/forms.h"
#include "screen/painter.h"
#include "setfile/form_files.h"

namespace {

using namespace kv::data;
using namespace kv::setfile;
using kv::forms::Ink;
using kv::forms::paint_text;

using Phase = InsertPhase;

constexpr Insertion &state = g_records.insertion;

const char *const kWhere = "do_Add() : ";

// An insertion after another on the same form finds its layout with one
// comparison.
constexpr FormLayout &layout = g_records.insert_layout;

const FormLayout &form_layout() {
  const int cells = max_row * max_col;
  const void *marker = cells > 0 ? std::memchr(wdbuf, END_OF_DATA, static_cast<std::size_t>(cells)) : nullptr;
  const int end = marker == nullptr ? cells : static_cast<int>(static_cast<const char *>(marker) - wdbuf);
  const auto n = static_cast<std::size_t>(end > 0 ? end : 0);
  if (layout.cell_count == cells && layout.end == end && layout.cells.size() == n &&
      std::memcmp(layout.cells.data(), wbuf, n) == 0)
    return layout;
  layout.cells.assign(wbuf, wbuf + n);
  layout.end = end;
  layout.cell_count = cells;
  map_record(layout.map);
  layout.keys = key_fields(true);
  return layout;
}
constexpr int kInsertStep = 20;  // the step program's INSERT statement

void place_cursor(HWND hwnd, const KeyField &field) {
  cur_row = field.start / max_col;
  cur_col = field.start % max_col;
  wmove(hwnd, cur_row, cur_col);
}

// Every key must be filled in before anything is inserted.
int check_keys(HWND hwnd, const KeyFields &keys, RecordKeys &texts) {
  for (int k = 0; k < keys.count; ++k) {
    const KeyField &field = keys.field[static_cast<std::size_t>(k)];
    texts[k] = build_key(field);
    texts.left = k;
    if (key_is_empty(texts[k], field.code)) {
      place_cursor(hwnd, field);
      return errcde = MISSING_KEY;
    }
  }
  return 0;
}

// The order in which the keys go in: unique keys first, so that a refused
// duplicate leaves no key of the record behind (earlier unique keys of the
// same record are taken out again).
struct KeyOrder {
  std::array<int, KEY_FIELDS_MAX> slot{};
  std::size_t count = 0;
  const int *begin() const { return slot.data(); }
  const int *end() const { return slot.data() + count; }
};
KeyOrder insertion_order(const KeyFields &keys) {
  KeyOrder order;
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < keys.count && order.count < order.slot.size(); ++k)
      if ((is_unique_key_code(keys.field[static_cast<std::size_t>(k)].code) != 0) == (pass == 0))
        order.slot[order.count++] = k;
  return order;
}

int insert_key(HWND hwnd, const KeyField &field, int k, KeyText &key, unsigned long recno) {
  RDBMS[k].sign = field.code;
  if (const int rc = open_index_slot(k, key.width); rc != 0) return fail_as(rc, kWhere);
  place_cursor(hwnd, field);
  const int rc = avl_insert(k, key.bytes(), static_cast<long>(recno), is_unique_key_code(field.code));
  if (rc < 0) return errcde = rc;
  RDBMS[k].SaveKey = static_cast<long>(recno);
  return 0;
}

// Takes the operation lock of every index before the first key goes in
// (into the batch under way, which keeps it to its end).
int hold_indexes(HWND hwnd, const KeyFields &keys, RecordKeys &texts, IndexHolds &holds, Batch *batch) {
  for (int k = 0; k < keys.count; ++k) {
    const KeyField &field = keys.field[static_cast<std::size_t>(k)];
    texts.left = k;
    RDBMS[k].sign = field.code;
    if (const int rc = open_index_slot(k, texts[k].width); rc != 0) return fail_as(rc, kWhere);
    const char *const routine = "avl_insert() : ";
    if (const int rc = batch != nullptr ? hold_in_batch(*batch, k, texts[k].width, routine)
                                        : holds.take(k, texts[k].width, routine);
        rc != 0) {
      place_cursor(hwnd, field);
      return errcde = rc;
    }
  }
  return 0;
}

// The keys held in the batch for its end (do_BulkBatch), with what
// insert_key leaves behind besides the key in its index.
int hold_keys(HWND hwnd, Batch &batch, const KeyFields &keys, RecordKeys &texts, unsigned long recno) {
  for (const int k : insertion_order(keys)) {
    const KeyField &field = keys.field[static_cast<std::size_t>(k)];
    texts.left = k;
    RDBMS[k].sign = field.code;
    place_cursor(hwnd, field);
    if (const int rc = hold_key(batch, k, texts[k].bytes(), texts[k].width, static_cast<long>(recno),
                                is_unique_key_code(field.code) != 0);
        rc != 0)
      return fail_as(rc, kWhere);
    RDBMS[k].SaveKey = static_cast<long>(recno);
  }
  return 0;
}

int insert_keys(HWND hwnd, const KeyFields &keys, RecordKeys &texts, unsigned long recno) {
  for (const int k : insertion_order(keys)) {
    const KeyField &field = keys.field[static_cast<std::size_t>(k)];
    texts.left = k;
    const int rc = insert_key(hwnd, field, k, texts[k], recno);
    if (rc == DUPLICATE_KEY) place_cursor(hwnd, field);
    if (rc != 0) return errcde = rc;
  }
  return 0;
}

// Writes the record at recno and the header counting `count` records, and
// ends the operation: the journal is discarded, the locks given back (in a
// batch, the batch does that at its end).
int write_and_finish(DataFileTurn &turn, IndexHolds *holds, kv::journal::Scope &scope, const unsigned char *bytes,
                     unsigned long recno, unsigned long count, Batch *batch = nullptr) {
  const bool in_batch = batch != nullptr;
  DataHeader &h = turn.header();
  DataHeader grown = h;
  grown.num_recs = count;
  if (in_batch && batch->bulk) {
    // Written with the batch's other records at its end, the header after them.
    if (const int rc = hold_record(*batch, h, recno, bytes); rc != 0) return fail_as(rc, kWhere);
  } else {
    if (const int rc = write_record(turn.handle(), h, recno, bytes); rc != 0) return fail_as(rc, kWhere);
    if (const int rc = write_header_start(turn.handle(), grown); rc != 0) return fail_as(rc, kWhere);
  }
  if (holds != nullptr)
    if (const int rc = holds->commit(); rc != 0) return errcde = rc;
  if (const int rc = scope.commit(); rc != 0) return fail_as(rc, kWhere);
  if (in_batch) h = grown;  // the next record of the batch follows it
  else if (const int rc = turn.end(); rc != 0) return fail_as(rc, kWhere);
  keep_header(*current_dhdr(), grown);
  if (cur_index >= 0 && cur_index < _NFILE) RDBMS[cur_index].fndfg = 0;
  state.phase = Phase::related;
  return 0;
}

// The record of a form related to the base form belongs to the base record:
// it is written at the base record's number whatever its own data file
// holds. Numbers the file has not reached yet are filled with blank records
// (an order never entered shows as an empty one), and a record already at
// that number (left by an earlier insertion of the same customer number)
// is replaced.
int insert_related(DataFileTurn &turn, const RecordMap &map) {
  DataHeader &h = turn.header();
  const unsigned long recno = state.base_recno;
  kv::journal::Scope scope;
  if (!begin_record_scope(scope, turn.handle())) return fail_as(KV_FAILED, kWhere);
  unsigned long count = h.num_recs;
  if (recno >= h.num_recs) {
    DataHeader last = h;
    last.num_recs = recno;
    if (!room_for_record(last)) return errcde = DATA_FILE_FULL;
    std::vector<unsigned char> blank(h.rec_size);
    blank_image(map, blank.data());
    for (unsigned long r = h.num_recs; r < recno; ++r)
      if (const int rc = write_record(turn.handle(), h, r, blank.data()); rc != 0) return fail_as(rc, kWhere);
    count = recno + 1;
  }
  std::vector<unsigned char> bytes(h.rec_size);
  record_image(map, bytes.data(), 0);
  return write_and_finish(turn, nullptr, scope, bytes.data(), recno, count);
}

// Keys and record of the form in the buffers: one operation under the
// record-number lock and the locks of every index, whole or not at all.
int insert_record(HWND hwnd) {
  const FormLayout &form = form_layout();
  const KeyFields &keys = form.keys;
  if (keys.too_wide) return fail_as(LAYOUT_KEY_TOO_WIDE, kWhere);
  if (keys.too_many) return fail_as(KV_LAYOUT_TOO_MANY_KEYS, kWhere);
  const RecordMap &map = form.map;

  // A batch under way holds the data file; its size was checked when it
  // began, and only the batch has written it since.
  Batch *const batch = batch_under_way();
  DataFileTurn own_turn;
  DataFileTurn &turn = batch != nullptr ? batch->turn : own_turn;
  if (batch == nullptr)
    if (const int rc = turn.begin(true); rc != 0) return fail_as(rc, kWhere);
  DataHeader &h = turn.header();
  if (h.rec_size != map.rec_size()) return fail_as(KV_READ_FAILED, kWhere);  // the form no longer fits its data file
  if (!room_for_record(h)) return errcde = DATA_FILE_FULL;
  // A file whose size and header disagree is damaged: records beyond the
  // count would be written over.
  long long size = 0;
  if (batch == nullptr)
    if (const int rc = check_data_size(turn.handle(), h, &size); rc != 0) return fail_as(rc, kWhere);
  if (cur_form != state.base && state.base_written && keys.count == 0) {
    if (batch != nullptr) return fail_as(KV_FAILED, kWhere);  // a batch holds the records of its own form only
    return insert_related(turn, map);
  }

  state.phase = Phase::keys;
  RecordKeys texts;  // left in indexKey: data entry titles a refused key with it
  if (const int rc = check_keys(hwnd, keys, texts); rc != 0) return rc;
  state.recno = h.num_recs;
  state.form = cur_form;

  // Declared before the scope: a failure rolls back under the locks.
  IndexHolds holds;
  kv::journal::Scope scope;
  if (!begin_record_scope(scope, turn.handle())) return fail_as(KV_FAILED, kWhere);
  if (batch == nullptr) kv::journal::note_size(turn.handle(), size);
  if (const int rc = hold_indexes(hwnd, keys, texts, holds, batch); rc != 0) return rc;
  if (const int rc = batch != nullptr && batch->bulk ? hold_keys(hwnd, *batch, keys, texts, state.recno)
                                                     : insert_keys(hwnd, keys, texts, state.recno);
      rc != 0)
    return rc;

  std::vector<unsigned char> &bytes = layout.image;
  bytes.resize(h.rec_size);
  record_image(map, bytes.data(), 0);
  if (batch != nullptr && !batch->bulk)
    if (const int rc = reserve_record(*batch, h, state.recno); rc != 0) return fail_as(rc, kWhere);
  if (const int rc = write_and_finish(turn, &holds, scope, bytes.data(), state.recno, state.recno + 1, batch); rc != 0)
    return rc;
  if (cur_form == state.base) {
    state.base_written = true;
    state.base_recno = state.recno;
  }
  return 0;
}

// Takes the next form that refers to the base form into the buffers; false
// when there is none left.
bool next_related(HWND hwnd, int &status) {
  for (int j = state.related_next; j < MXFILS; ++j) {
    if (j == state.base || related_forms[j] != state.base + 1) continue;
    cur_form = j;
    FPT = j * FORM_BYTES;
    status = form_rd(hwnd);
    if (status != 0) return true;
    state.related_next = j + 1;
    state.phase = Phase::keys;
    paint_text(hwnd, 0, 55, "<F4> Insert continue....", Ink::head);
    if (step_code == kInsertStep) {
      dspClock(hwnd, 1);
      paint_text(hwnd, 24, 46, "Click-right-mouse-botton to insert", Ink::status);
    }
    return true;
  }
  return false;
}

int finish(HWND hwnd) {
  const int ref = reference_number();
  Batch *const batch = batch_under_way();
  const bool quiet = batch != nullptr && batch->bulk;
  if (ref == own_number()) {
    // A bulk batch draws nothing record by record: its end homes the cursor.
    if (quiet) batch->home = hwnd;
    else hom_cur(hwnd);
  } else if (ref >= 1 && ref <= MXFILS) {
    FPT = (ref - 1) * FORM_BYTES;
    if (const int rc = form_rd(hwnd); rc != 0) return rc;
    cur_form = state.base;
    if (step_code != kInsertStep) paint_text(hwnd, 0, 59, "<F4> Insert done....", Ink::head);
  }
  state = Insertion{};
  records_flag = 1;
  if (!quiet) paint_text(hwnd, 24, 67, "             ", Ink::status);
  return errcde = 0;
}

}  // namespace

extern "C" void reset_insertion(void) { state = Insertion{}; }

extern "C" int do_Add(HWND hwnd, int row, int column) {
  (void)row;
  (void)column;  // a resumed insertion checks every key again from the first
  // The status, the cursor's field and the clock, drawn through one space
  // (none for the records of a bulk batch).
  const Batch *const bulk = batch_under_way();
  std::optional<kv::screen::PaintSession> session;
  if (bulk == nullptr || !bulk->bulk) {
    session.emplace(hwnd);
    show_status(hwnd, 67, "Inserting....");
  }
  if (init_tree_buffers() != 0) return fail_as(KV_NO_MEMORY, "initTree() : ");
  if (wbuf == nullptr || current_drec() == nullptr) return fail_as(KV_FAILED, kWhere);
  if (!state.active) {
    state = Insertion{};
    state.active = true;
    state.base = cur_form;
  }
  if (state.phase == Phase::keys) {
    if (const int rc = insert_record(hwnd); rc != 0) {
      // Nothing of a refused record may stay: in a batch that is the whole
      // batch (the caller inserts its records again one by one).
      if (batch_under_way() != nullptr) cancel_batch();
      return rc;
    }
  }
  if (state.phase == Phase::related) {
    int status = 0;
    if (next_related(hwnd, status)) return errcde = status;
    state.phase = Phase::finish;
  }
  return finish(hwnd);
}
