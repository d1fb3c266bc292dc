// Batches of insertions (korvane/records.h: do_BeginBatch, do_EndBatch,
// do_CancelBatch).
//
// A batch takes the lock of the whole data file and begins the journaled
// operation; the first insertion that reaches an index adds that index's
// whole-file lock. Every do_Add of the form until the batch ends joins them:
// its keys and record go in under the locks already held, its first change
// of a node or of the header saves the original once for the whole batch,
// and nothing is unlocked or discarded between records. The end of the
// batch writes each index header that changed, discards the journal and
// gives the locks back; a program killed before that leaves a journal that
// puts back the whole batch. An insertion refused inside the batch (a
// duplicate key, a full disk) puts back the whole batch at once, so that
// no half-inserted record stays.
#include "records/batch.h"

#include <kv/dos_calls.h>
#include <kv/file_views.h>
#include <kv/host_files.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "korvane/records.h"
#include "setfile/form_files.h"

namespace kv::data {
using kv::setfile::current_dhdr;
namespace {

const char *const kWhere = "do_BeginBatch() : ";

// The one batch of this process.
std::unique_ptr<Batch> g_batch;

}  // namespace

Batch *batch_under_way() { return g_batch && g_batch->form == cur_form ? g_batch.get() : nullptr; }

int hold_in_batch(Batch &batch, int k, std::size_t width, const char *routine) {
  if (k < 0 || k >= _NFILE) return KV_FAILED;
  if (batch.held[static_cast<std::size_t>(k)]) return 0;
  if (const int rc = batch.holds.take(k, width, routine); rc != 0) return rc;
  batch.held[static_cast<std::size_t>(k)] = true;
  return 0;
}

int reserve_record(Batch &batch, const DataHeader &h, unsigned long recno) {
  const unsigned long long end = h.hdr_size + (recno + 1ULL) * h.rec_size;
  batch.exact_end = end;
  // A batch of few records appends them; one that reaches kReserved
  // records reserves room for kReserved more at a time.
  constexpr unsigned long long kReserved = 256;  // records
  if (end <= batch.reserved_end || ++batch.rows < kReserved) return 0;
  const unsigned long long want = std::min<unsigned long long>(end + kReserved * h.rec_size, DBF_FILE_LIMIT);
  const int fd = kv::dos::handle_descriptor(batch.turn.handle());
  if (fd < 0 || !kv::journal::before_growth(batch.turn.handle())) return KV_WRITE_FAILED;
  kv::dos::count_syscalls(2);
  if (::ftruncate(fd, static_cast<off_t>(want)) != 0 || kv::dos::learn_size(batch.turn.handle()) < 0)
    return KV_WRITE_FAILED;
  batch.reserved_end = want;
  return 0;
}

// Cuts the data file back to its records (the batch reserved more).
int trim(Batch &batch) {
  if (batch.reserved_end == 0 || batch.reserved_end == batch.exact_end) return 0;
  const int fd = kv::dos::handle_descriptor(batch.turn.handle());
  kv::dos::note_cut(batch.turn.handle());
  kv::dos::count_syscalls(2);
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(batch.exact_end)) != 0 ||
      kv::dos::learn_size(batch.turn.handle()) < 0)
    return KV_WRITE_FAILED;
  batch.reserved_end = batch.exact_end;
  return 0;
}

void cancel_batch() {
  if (!g_batch) return;
  Batch &b = *g_batch;
  b.scope.rollback();  // under every lock: nobody sees the half-done batch
  if (struct dfile *hdr = current_dhdr(); hdr != nullptr && b.form == cur_form) *hdr = b.header_before;
  g_batch.reset();  // the indexes' header caches go back as they were, then the locks
  reset_insertion();
}

}  // namespace kv::data

using kv::data::g_batch;
using kv::data::kWhere;
using kv::setfile::current_dhdr;

extern "C" int do_BeginBatch(void) {
  if (g_batch) return kv::data::fail_as(KV_FAILED, kWhere);  // one batch at a time
  struct dfile *hdr = current_dhdr();
  if (hdr == nullptr || kv::setfile::current_drec() == nullptr) return kv::data::fail_as(KV_FAILED, kWhere);
  auto batch = std::make_unique<kv::data::Batch>();
  if (const int rc = batch->turn.begin(true); rc != 0) return kv::data::fail_as(rc, kWhere);
  // A file whose size and header disagree is damaged: records beyond the
  // count would be written over. Checked once: only the batch writes it now.
  long long size = 0;
  if (const int rc = kv::data::check_data_size(batch->turn.handle(), batch->turn.header(), &size); rc != 0)
    return kv::data::fail_as(rc, kWhere);
  if (!kv::data::begin_record_scope(batch->scope, batch->turn.handle())) return kv::data::fail_as(KV_FAILED, kWhere);
  kv::journal::note_size(batch->turn.handle(), size);
  batch->header_before = *hdr;
  batch->form = cur_form;
  g_batch = std::move(batch);
  // The journal keeps the space the batch grows it to for the next batch,
  // until do_Close.
  kv::journal::hold_space(true);
  return 0;
}

extern "C" int do_EndBatch(void) {
  if (!g_batch) return 0;
  kv::data::Batch &b = *g_batch;
  // The data file is cut back to its records and the index headers go out
  // inside the operation, then the journal is discarded, then the data
  // file's lock goes.
  int rc = kv::data::trim(b) != 0 ? kv::data::fail_as(KV_WRITE_FAILED, "do_EndBatch() : ") : 0;
  if (rc == 0) rc = b.holds.commit();
  if (rc == 0 && b.scope.commit() != 0) rc = kv::data::fail_as(KV_WRITE_FAILED, "do_EndBatch() : ");
  if (rc != 0) {
    kv::data::cancel_batch();
    return rc;
  }
  // The batch is final now; a lock that could not be given back is told
  // apart, and goes with the process.
  rc = b.turn.end();
  g_batch.reset();
  return rc == 0 ? 0 : kv::data::fail_as(BATCH_UNLOCK_FAILED, "do_EndBatch() : ");
}

extern "C" void do_CancelBatch(void) { kv::data::cancel_batch(); }

extern "C" int do_InBatch(void) { return g_batch ? 1 : 0; }
