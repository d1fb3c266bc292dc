// Steps shared by the record operations: the index slot of a key field, the
// data file held under the record-number lock, and the record itself.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "data/data_header.h"
#include "data/record_map.h"
#include "korvane/records.h"
#include "kv/journal.h"
#include "kv/transfer.h"

namespace kv::data {

// Names the failing routine and leaves the code in errcde.
int fail_as(int code, const char *where);

// Keeps a header read or written as the current form's CurDHdr entry, with
// the end offset of its records.
void keep_header(struct dfile &hdr, const DataHeader &h);

// Opens index slot k (keyList[k]) unless it is open and resets Key_Len and
// Max_Obj to keys of `width` characters; KV_FAILED when it cannot be opened.
// The index routines read the header themselves under their operation lock
// and write it back when it changed.
int open_index_slot(int k, std::size_t width);

// The current form's data file, opened and held under the exclusive lock of
// the reserved record-number range while a record number is taken and the
// header rewritten; the header is read fresh under that lock.
class DataFileTurn {
 public:
  DataFileTurn() = default;
  ~DataFileTurn();
  DataFileTurn(const DataFileTurn &) = delete;
  DataFileTurn &operator=(const DataFileTurn &) = delete;
  // 0, -1 (open), -8 (lock), or the header read's code. Uses the data file
  // do_Open opened when it is open. With whole_file the turn locks the
  // whole file in one call instead of the record-number range: it keeps out
  // every other writer and every locked reader, and the record and header
  // transfers made meanwhile lock nothing more.
  int begin(bool whole_file = false);
  // Gives up the lock (and closes the file if begin opened it); the
  // unlock's failure as -9.
  int end();
  HFILE handle() const { return handle_; }
  DataHeader &header() { return header_; }

 private:
  HFILE handle_ = 0;
  bool owned_ = false;
  bool locked_ = false;
  long lock_offset_ = RECNO_LOCK_OFFSET;
  long lock_bytes_ = RECNO_LOCK_BYTES;
  DataHeader header_;
};

// The operation locks of the form's indexes that a record operation changes,
// taken before its first change and held to its end, so that a lock that
// times out changes nothing and no other program sees the operation half
// done. The index routines called meanwhile join them.
class IndexHolds {
 public:
  IndexHolds();
  ~IndexHolds();
  IndexHolds(const IndexHolds &) = delete;
  IndexHolds &operator=(const IndexHolds &) = delete;
  // Slot k, opened with open_index_slot for keys of `width` characters
  // (routine names the index routine for errfunc): 0, or KV_LOCK_FAILED when
  // its lock was not granted, KV_READ_FAILED when the index holds keys of
  // another width (the set file names the wrong index).
  int take(int k, std::size_t width, const char *routine);
  // Writes the headers that changed: 0 or the failure's code.
  int commit();

 private:
  struct Hold;
  std::vector<std::unique_ptr<Hold>> holds_;
};

// The journal scope of a record operation on the data file `handle`, under
// its record-number lock.
bool begin_record_scope(kv::journal::Scope &scope, HFILE handle);

// 0 when the data file holds exactly its header and num_recs records (its
// size then in *size); -2 (the file is damaged: records would be written
// over or shown from beyond its end) or -1 (its size cannot be told).
int check_data_size(HFILE handle, const DataHeader &h, long long *size);

// The locked range of record recno: rec_size bytes at hdr_size + recno *
// rec_size.
kv::LockedRange record_range(HFILE handle, const DataHeader &h, unsigned long recno);

// Writes rec_size bytes of record recno (offset hdr_size + recno *
// rec_size) under the record's lock: 0, -1 position, -8 lock, -3 write or
// unlock.
int write_record(HFILE handle, const DataHeader &h, unsigned long recno, const unsigned char *bytes);

// Clears row 24 from column 44 and shows the operation's status text.
void show_status(HWND hwnd, int col, const char *text);

}  // namespace kv::data
