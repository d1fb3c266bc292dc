// The batch of insertions under way (do_BeginBatch): the data file and
// every index of the form stay locked, and one journaled operation stays
// open, from the batch's beginning to its end, so that the insertions made
// meanwhile join it instead of each locking, journaling and unlocking on
// its own.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "records/record_ops.h"

namespace kv::data {

struct Batch {
  // Declared in the order they are taken: a rollback then happens under
  // every lock, and the data file's goes last.
  DataFileTurn turn;
  IndexHolds holds;
  kv::journal::Scope scope;
  std::array<bool, _NFILE> held{};  // the index slots whose locks the batch holds
  struct dfile header_before {};    // CurDHdr of the form as the batch found it
  int form = -1;
  unsigned long long exact_end = 0;     // the data file's size its header gives
  unsigned long long reserved_end = 0;  // its size, made longer for the records to come
  unsigned long long rows = 0;          // the records written by the batch beyond the space reserved
  // do_BulkBatch: the keys of each index slot held until the end.
  struct HeldKeys {
    std::vector<unsigned char> bytes;  // kHeldKeyBytes a key, NUL-padded
    std::vector<long> recnos;
    std::size_t width = 0;
    bool unique = false;
  };
  bool bulk = false;
  std::array<HeldKeys, _NFILE> keys;
  // do_BulkBatch: the window whose cursor goes home at the end, once a
  // record has gone in.
  std::optional<HWND> home;
  // do_BulkBatch: the records from first_held on, written at the end.
  std::vector<unsigned char> records;
  unsigned long first_held = 0;
};

// Holds record recno (the next after those held) for the batch's end: 0, or
// KV_FAILED for a record out of turn.
int hold_record(Batch &batch, const DataHeader &h, unsigned long recno, const unsigned char *bytes);

// Room for a held key: its widest text and the NUL after it, padded.
inline constexpr std::size_t kHeldKeyBytes = 80;

// Holds key `key` of `width` bytes for index slot k and record recno, to go
// in at the batch's end: 0, or KV_FAILED for a key of another width than
// the slot's others.
int hold_key(Batch &batch, int k, const unsigned char *key, std::size_t width, long recno, bool unique);

// Before record recno is written: once the batch has written a few hundred
// records, the space of the next few hundred is reserved in one call, so
// that their writes go through the file's mapping (a write beyond the
// file's end is a call each). The batch's end cuts the file back to its
// records, and so does its rollback. 0 or -3.
int reserve_record(Batch &batch, const DataHeader &h, unsigned long recno);
// Cuts the data file back to the batch's records: 0 or -3.
int trim(Batch &batch);

// The batch under way on the current form, or nullptr.
Batch *batch_under_way();

// Takes index slot k's lock into the batch, unless it holds it already
// (routine names the index routine for errfunc): IndexHolds::take's codes.
int hold_in_batch(Batch &batch, int k, std::size_t width, const char *routine);

// Puts back everything the batch wrote and ends it (an insertion inside it
// failed).
void cancel_batch();

}  // namespace kv::data
