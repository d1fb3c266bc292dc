// The batch of insertions under way (do_BeginBatch): the data file and
// every index of the form stay locked, and one journaled operation stays
// open, from the batch's beginning to its end, so that the insertions made
// meanwhile join it instead of each locking, journaling and unlocking on
// its own.
#pragma once

#include <array>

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
};

// The batch under way on the current form, or nullptr.
Batch *batch_under_way();

// Takes index slot k's lock into the batch, unless it holds it already
// (routine names the index routine for errfunc): IndexHolds::take's codes.
int hold_in_batch(Batch &batch, int k, const char *routine);

// Puts back everything the batch wrote and ends it (an insertion inside it
// failed).
void cancel_batch();

}  // namespace kv::data
