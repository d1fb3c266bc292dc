/*
 * Carries the steps by which a record operation changes a data file and its indexes. A
 * DataFileTurn borrows or opens the data file, settles an interrupted operation, locks, and reads
 * the header fresh. IndexHolds keeps an exclusive operation on each index it took until commit or
 * destruction. Both classes give up in their destructors what they still hold, so a caller may
 * return early at any step.
 */
#include "records/record_ops.h"

#include <cstring>

#include <kv/file_views.h>
#include <kv/held_unlocks.h>

#include "files/file_io.h"
#include "index/engine.h"
#include "kv/index_node.h"
#include "korvane/status.h"
#include "forms/paint.h"
#include "setfile/form_files.h"

namespace kv::data {

int fail_as(int code, const char *where) {
  std::strncpy(errfunc, where, ERRFUNC_SIZE - 1);
  return errcde = code;
}

// f_offset is derived, not stored in h: a 100-byte header and 10 records of 50 bytes give 600, the
// offset just past the last record.
void keep_header(struct dfile &hdr, const DataHeader &h) {
  hdr.dbf_type = static_cast<char>(h.dbf_type);
  hdr.num_recs = h.num_recs;
  hdr.hdr_size = static_cast<unsigned>(h.hdr_size);
  hdr.rec_size = static_cast<unsigned>(h.rec_size);
  hdr.f_offset = h.hdr_size + h.num_recs * h.rec_size;
}

int open_index_slot(int k, std::size_t width) {
  struct DRec *rec = kv::setfile::current_drec();
  if (rec == nullptr || k < 0 || k >= _NFILE) return KV_FAILED;
  struct ISAM &cursor = RDBMS[k];
  // A handle of 0 marks a closed slot, so a failed open puts 0 back and the next call tries again.
  if (cursor.Handle == 0) {
    const std::string name = kv::files::name_in(rec->keyList[k]);
    if (kv::files::open_existing_on_drive(name, &cursor.Handle) != NO_ERROR) {
      cursor.Handle = 0;
      return KV_FAILED;
    }
  }
  Korvane[k].locked = cursor.Handle;
  // The key length counts one byte more than the characters: width 10 gives 11. The node capacity
  // follows from it and is worked out again only when it changes.
  const auto key_len = static_cast<unsigned>(width) + 1;
  if (Korvane[k].Key_Len != key_len) {
    Korvane[k].Key_Len = key_len;
    Korvane[k].Max_Obj = kv::node_capacity(key_len);
  }
  cursor.Curr_Node = 0;
  cursor.Curr_No = 0;
  return 0;
}

DataFileTurn::~DataFileTurn() { end(); }

// Ends a turn still open first, so one object can be used again. After a failure the members still
// tell what was acquired, and end() or the destructor gives back just that.
int DataFileTurn::begin(bool whole_file) {
  end();
  lock_offset_ = whole_file ? 0L : RECNO_LOCK_OFFSET;
  lock_bytes_ = whole_file ? KV_WHOLE_FILE_LOCK_BYTES : RECNO_LOCK_BYTES;
  const struct DRec *rec = kv::setfile::current_drec();
  // A file the form already has open is borrowed: owned_ stays false and end() leaves it open.
  if (rec != nullptr && rec->Flag == '0' && rec->File != 0) {
    handle_ = rec->File;
  } else {
    const std::string path = kv::files::with_extension(kv::setfile::form_path(), "DBF");
    if (kv::files::open_existing_on_drive(path, &handle_) != NO_ERROR) {
      handle_ = 0;
      return KV_FAILED;
    }
    owned_ = true;
  }
  // A record operation cut short by a program that ended is rolled back
  // before the header is read.
  const int rc = kv::journal::settle(
      handle_, [&] { return lock(handle_, lock_offset_, lock_bytes_) == NO_ERROR ? 0 : KV_LOCK_FAILED; },
      [&] { unlock(handle_, lock_offset_, lock_bytes_); });
  if (rc != 0) return rc == KV_READ_FAILED ? KV_READ_FAILED : KV_LOCK_FAILED;
  locked_ = true;
  // The record and header locks of the writes stay until the turn ends, and
  // go with the record-number lock in one call.
  if (!whole_file) kv::dos::hold_unlocks(handle_);
  return read_held_data_header(handle_, header_);
}

// Closes the file even when an unlock fails, and clears the members, so a second call, such as the
// destructor's, does nothing and returns 0.
int DataFileTurn::end() {
  int rc = 0;
  if (locked_ && unlock(handle_, lock_offset_, lock_bytes_) != NO_ERROR) rc = KV_UNLOCK_FAILED;
  if (locked_ && kv::dos::release_held_unlocks(handle_) != NO_ERROR) rc = KV_UNLOCK_FAILED;
  locked_ = false;
  if (owned_ && handle_ != 0) DosClose(handle_);
  owned_ = false;
  handle_ = 0;
  return rc;
}

// op is built on tree and declared after it, so it is destroyed first. Holds live on the heap, so
// a growing vector does not move the tree.
struct IndexHolds::Hold {
  kv::idx::Tree tree;
  std::unique_ptr<kv::idx::Operation> op;
};

IndexHolds::IndexHolds() = default;
IndexHolds::~IndexHolds() {
  // Latest first: each gives back what it cached and its lock.
  while (!holds_.empty()) holds_.pop_back();
}

int IndexHolds::take(int k, std::size_t width, const char *who) {
  const auto tree = kv::idx::slot_tree(k, width, who);
  if (!tree) return errcde;
  auto hold = std::make_unique<Hold>();
  hold->tree = *tree;
  hold->op = std::make_unique<kv::idx::Operation>(hold->tree, kv::files::LockMode::exclusive, who);
  // A hold that fails here is not yet in holds_ and goes at the return; those taken earlier stay
  // until commit or destruction.
  if (!hold->op->ok()) return errcde;
  // The index must hold keys of this width: a set file that names the
  // wrong index would otherwise mix keys of two widths in one tree.
  // The routines inside the hold find the header read.
  if (kv::idx::ensure_fresh_header(hold->tree, who) != 0) return errcde;
  const INDEX &h = *hold->tree.hdr;
  const unsigned key_len = static_cast<unsigned>(hold->tree.shape.width) + 1;
  // An index without a root has no keys to clash with, so its Key_Len is not compared. Otherwise
  // width 10 requires 11.
  if (h.Root != 0 && h.Key_Len != key_len) {
    kv::idx::fail(KV_READ_FAILED, who);
    return KV_READ_FAILED;
  }
  holds_.push_back(std::move(hold));
  return 0;
}

int IndexHolds::commit() {
  int rc = 0;
  while (!holds_.empty()) {
    // After the first failure the remaining holds are dropped without a commit, and rc keeps that
    // first code.
    if (rc == 0 && holds_.back()->op->commit() != 0) rc = errcde;
    holds_.pop_back();
  }
  return rc;
}

bool begin_record_scope(kv::journal::Scope &scope, HFILE handle) {
  return scope.begin(handle, kv::journal::LockSpan{RECNO_LOCK_OFFSET, RECNO_LOCK_BYTES});
}

int check_data_size(HFILE handle, const DataHeader &h, long long *size) {
  const long long end = kv::dos::learn_size(handle);
  if (end < 0) return KV_FAILED;
  // Widened before multiplying, so a large file does not overflow. The match is exact: with a
  // 100-byte header and 10 records of 50 bytes, 601 bytes fail as 599 do.
  const unsigned long long expected = h.hdr_size + static_cast<unsigned long long>(h.num_recs) * h.rec_size;
  *size = end;
  return static_cast<unsigned long long>(end) == expected ? 0 : KV_READ_FAILED;
}

// Records count from 0: with a 100-byte header and 50-byte records, record 3 starts at offset 250.
kv::LockedRange record_range(HFILE handle, const DataHeader &h, unsigned long recno) {
  return kv::range_of(handle, h.hdr_size + recno * h.rec_size, h.rec_size);
}

// bytes must hold at least rec_size bytes, as the record is written whole.
int write_record(HFILE handle, const DataHeader &h, unsigned long recno, const unsigned char *bytes) {
  // Everything after the lock, the unlock too, fails as the write.
  constexpr kv::TransferCodes kRecordWrite{KV_SEEK_FAILED, KV_LOCK_FAILED, KV_WRITE_FAILED, KV_WRITE_FAILED,
                                           KV_WRITE_FAILED};
  return kv::transfer_code(kv::locked_write(record_range(handle, h, recno), bytes, h.rec_size), kRecordWrite);
}

void show_status(HWND hwnd, int col, const char *text) {
  static const std::string kBlanks(36, ' ');  // row 24, columns 44 to 79
  // The blanks go first, so a short text leaves no tail of a longer one before it.
  kv::forms::paint_text(hwnd, 24, 44, kBlanks.c_str(), kv::forms::Ink::status);
  kv::forms::paint_text(hwnd, 24, col, text, kv::forms::Ink::status);
}

}  // namespace kv::data
